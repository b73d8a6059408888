#include "wave/rotd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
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

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The skipping search gives the definition's doubles (rotd_every_sample: every sample on every
// direction, with the same directions) to the bit, on random and on adversarial trajectories:
// collinear points (whose inner points tie with the ends up to rounding), repeated points, a
// circle (every point a vertex of the hull), an elongated ellipse, a decaying oscillation,
// points near the ends of the range of a double, infinite and NaN samples.
TEST(RotD, EqualsEverySampleToTheBit) {
  std::mt19937_64 rng(20);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-1, 1);
  struct Case {
    std::string name;
    std::vector<double> x, y;
  };
  std::vector<Case> cases;
  auto add = [&](std::string name, auto&& point, int n) {
    Case c{std::move(name), {}, {}};
    for (int j = 0; j < n; ++j) {
      const auto [x, y] = point(j);
      c.x.push_back(x);
      c.y.push_back(y);
    }
    cases.push_back(std::move(c));
  };
  using P = std::pair<double, double>;
  add(
      "random normal",
      [&](int) {
        return P{normal(rng), normal(rng)};
      },
      5000);
  add(
      "random, one sample",
      [&](int) {
        return P{normal(rng), normal(rng)};
      },
      1);
  add(
      "random uniform square",
      [&](int) {
        return P{uniform(rng), uniform(rng)};
      },
      3000);
  add(
      "collinear y = 3x",
      [&](int j) {
        return P{0.001 * j - 1, 3 * (0.001 * j - 1)};
      },
      2001);
  add(
      "collinear y = -x, random",
      [&](int) {
        const double t = uniform(rng);
        return P{t, -t};
      },
      2000);
  add(
      "collinear on x",
      [&](int) {
        return P{uniform(rng), 0.0};
      },
      2000);
  add(
      "collinear on y",
      [&](int) {
        return P{0.0, uniform(rng)};
      },
      2000);
  add(
      "collinear at 1 degree",
      [&](int) {
        const double t = uniform(rng);
        return P{t * std::cos(pi / 180), t * std::sin(pi / 180)};
      },
      2000);
  add(
      "nearly collinear",
      [&](int j) {
        return P{j * 1e-3, j * 1e-3 * (1 + 1e-15 * (j % 7))};
      },
      3000);
  add(
      "repeated point",
      [&](int) {
        return P{0.3, -0.7};
      },
      1000);
  add(
      "two repeated points",
      [&](int j) {
        return j % 2 ? P{0.3, -0.7} : P{-0.3, 0.7};
      },
      1000);
  add(
      "all zero",
      [&](int) {
        return P{0.0, 0.0};
      },
      500);
  add(
      "circle",
      [&](int j) {
        return P{std::cos(2 * pi * j / 997), std::sin(2 * pi * j / 997)};
      },
      2000);
  add(
      "circle of 360 points",
      [&](int j) {
        return P{std::cos(pi * j / 180), std::sin(pi * j / 180)};
      },
      360);
  add(
      "ellipse 10:1 at 30 degrees",
      [&](int j) {
        const double a = 10 * std::cos(0.01 * j), b = std::sin(0.01 * j);
        return P{a * std::cos(pi / 6) - b * std::sin(pi / 6),
                 a * std::sin(pi / 6) + b * std::cos(pi / 6)};
      },
      5000);
  add(
      "decaying oscillation",
      [&](int j) {
        const double t = 0.01 * j, e = std::exp(-0.3 * t) * t;
        return P{e * std::sin(6 * t), 0.4 * e * std::sin(6 * t + 0.5)};
      },
      4600);
  add(
      "tiny",
      [&](int) {
        return P{1e-160 * normal(rng), 1e-160 * normal(rng)};
      },
      2000);
  add(
      "subnormal",
      [&](int) {
        return P{1e-310 * normal(rng), 4e-320 * normal(rng)};
      },
      2000);
  add(
      "huge",
      [&](int) {
        return P{1e300 * normal(rng), 1e300 * normal(rng)};
      },
      2000);
  add(
      "with infinities",
      [&](int j) {
        const double inf = std::numeric_limits<double>::infinity();
        if (j % 101 == 7) return P{inf, 1.0};
        if (j % 103 == 9) return P{-inf, inf};
        return P{normal(rng), normal(rng)};
      },
      3000);
  add(
      "with NaN",
      [&](int j) {
        return j % 97 == 5 ? P{std::numeric_limits<double>::quiet_NaN(), 1.0}
                           : P{normal(rng), normal(rng)};
      },
      3000);
  // Each instruction set the processor runs; alone, and side by side in rows of eight as
  // OscillatorBank keeps them (the pair, its first half, the pair turned by 90 degrees, all but
  // its last sample).
  std::vector<Isa> isas = {Isa::baseline};
  if (vector_isa() != Isa::baseline) isas.push_back(Isa::avx2);
  if (vector_isa() == Isa::avx512) isas.push_back(Isa::avx512);
  auto expect_same = [](RotD got, RotD want) {
    EXPECT_TRUE(same_bits(got.rotd50, want.rotd50)) << got.rotd50 << " " << want.rotd50;
    EXPECT_TRUE(same_bits(got.rotd100, want.rotd100)) << got.rotd100 << " " << want.rotd100;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.x.size();
    expect_same(rotd(c.x, c.y), rotd_every_sample(c.x, c.y));
    std::vector<double> rows(8 * n);
    const std::vector<std::size_t> lengths = {n, n / 2, n, n - 1};
    std::vector<RotD> want;
    for (std::size_t m = 0; m < 4; ++m) {
      std::vector<double> x(lengths[m]), y(lengths[m]);
      for (std::size_t j = 0; j < lengths[m]; ++j) {
        x[j] = m == 2 ? c.y[j] : c.x[j];
        y[j] = m == 2 ? -c.x[j] : c.y[j];
        rows[8 * j + m] = x[j];
        rows[8 * j + 4 + m] = y[j];
      }
      want.push_back(rotd_every_sample(x, y));
    }
    for (const Isa isa : isas) {
      SCOPED_TRACE(static_cast<int>(isa));
      expect_same(rotd(c.x.data(), c.y.data(), n, 1, isa), want[0]);
      std::vector<RotD> got(4);
      rotd_side_by_side(rows.data(), rows.data() + 4, 8, lengths, isa, got);
      for (std::size_t m = 0; m < 4; ++m) expect_same(got[m], want[m]);
    }
  }
  EXPECT_EQ(rotd({}, {}).rotd100, 0.0);
}

}  // namespace
}  // namespace duvore::wave
