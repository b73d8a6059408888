#include "wave/rotd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace duvore::wave {
namespace {

constexpr double pi = std::numbers::pi;

// The definition without shortcuts: every sample projected on every direction.
RotD brute_force(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> peaks;
  for (int k = 0; k < 180; ++k) {
    const double c = std::cos(k * pi / 180), s = std::sin(k * pi / 180);
    double p = 0;
    for (std::size_t j = 0; j < x.size(); ++j) p = std::max(p, std::abs(x[j] * c + y[j] * s));
    peaks.push_back(p);
  }
  std::sort(peaks.begin(), peaks.end());
  return {(peaks[89] + peaks[90]) / 2, peaks[179]};
}

std::vector<double> record(double f1, double f2, double phase, int n) {
  std::vector<double> a(n);
  for (int j = 0; j < n; ++j) {
    const double t = 0.01 * j;
    a[j] = std::exp(-0.2 * (t - 5) * (t - 5)) * (std::sin(f1 * t + phase) + 0.5 * std::cos(f2 * t));
  }
  return a;
}

// Closed forms. A pure x motion: direction theta sees |cos theta| times its peak, the largest
// 1 (theta = 0); the median of |cos k deg| over k = 0 ... 179 is cos 45 deg (the values pair up
// as k and 180 - k around 90, and the 90th and 91st smallest are both cos 45). A pure y motion
// likewise. Two identical components: direction theta sees sqrt(2) |cos(theta - 45 deg)|
// times the peak, the largest sqrt(2), the median sqrt(2) cos 45 = 1 (the same set of angles,
// shifted); opposite components the same about 135 deg. Directions are rounded to double and
// the pair sums once, so 1e-15 relative.
TEST(RotD, ClosedFormsOfSimplePairs) {
  const std::vector<double> a = record(7.0, 3.0, 0.3, 1000);
  double peak = 0;
  for (double v : a) peak = std::max(peak, std::abs(v));
  const std::vector<double> zero(a.size(), 0.0);
  std::vector<double> minus(a);
  for (double& v : minus) v = -v;
  struct Row {
    const char* name;
    const std::vector<double>&x, &y;
    double rotd50, rotd100;
  };
  const Row rows[] = {
      {"identical", a, a, peak, std::sqrt(2.0) * peak},
      {"opposite", a, minus, peak, std::sqrt(2.0) * peak},
      {"pure x", a, zero, peak / std::sqrt(2.0), peak},
      {"pure y", zero, a, peak / std::sqrt(2.0), peak},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const RotD d = rotd(r.x, r.y);
    EXPECT_NEAR(d.rotd100, r.rotd100, 1e-15 * r.rotd100);
    EXPECT_NEAR(d.rotd50, r.rotd50, 1e-15 * r.rotd50);
  }
}

// Circular motion of unit radius, sampled 1000 times per turn: every direction sees 1 to
// within 1 - cos(pi / 1000) = 5e-6.
TEST(RotD, CircularMotionIsTheSameInEveryDirection) {
  std::vector<double> x(2000), y(2000);
  for (int j = 0; j < 2000; ++j)
    x[j] = std::cos(2 * pi * j / 1000), y[j] = std::sin(2 * pi * j / 1000);
  const RotD d = rotd(x, y);
  EXPECT_NEAR(d.rotd50, 1.0, 5e-6);
  EXPECT_NEAR(d.rotd100, 1.0, 5e-6);
}

// The pruned search gives the definition's values on irregular pairs, correlated and not.
TEST(RotD, MatchesTheDefinitionOnIrregularPairs) {
  for (double phase : {0.0, 0.7, 2.0}) {
    SCOPED_TRACE(phase);
    const std::vector<double> x = record(7.0, 3.0, 0.3, 1500), y = record(5.0, 11.0, phase, 1500);
    const RotD got = rotd(x, y), want = brute_force(x, y);
    EXPECT_NEAR(got.rotd50, want.rotd50, 1e-14 * want.rotd100);
    EXPECT_NEAR(got.rotd100, want.rotd100, 1e-14 * want.rotd100);
  }
}

}  // namespace
}  // namespace duvore::wave
