#include "wave/intensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace duvore::wave {
namespace {

constexpr double kPi = std::numbers::pi;

// A sine of frequency f switched on at t1 and off at t2 (whole half-cycles), on a grid of step
// dt that holds both switch times and the zero crossings.
struct SineBurst {
  double f = 2, t1 = 3, t2 = 8, dt = 0.001, length = 12;
  std::vector<double> samples() const {
    std::vector<double> a(static_cast<int>(std::lround(length / dt)));
    for (std::size_t j = 0; j < a.size(); ++j) {
      const double t = j * dt;
      if (t >= t1 - dt / 2 && t <= t2 + dt / 2) a[j] = std::sin(2 * kPi * f * (t - t1));
    }
    return a;
  }
};

TEST(Intensity, PeakIsTheLargestMagnitudeAndItsFirstTime) {
  const std::vector<double> x = {0.5, -2.0, 1.0, 2.0, -1.5};
  const Peak p = peak(x, 0.25);
  EXPECT_EQ(p.value, 2.0);
  EXPECT_EQ(p.time, 0.25);
}

// Over whole cycles with more than two samples a cycle the rectangle rule sums sin^2 to exactly
// half the sample count, so Ia = pi/(2g) * (t2 - t1)/2 to round-off.
TEST(Intensity, AriasOfASineBurst) {
  const SineBurst b;
  EXPECT_NEAR(arias_intensity(b.samples(), b.dt), kPi / (2 * kGravity) * (b.t2 - b.t1) / 2, 1e-9);
}

// The Husid function of a sine burst is (t - t1)/2 - sin(4 pi f (t - t1)) / (8 pi f) inside the
// burst: it leaves the straight line by at most 1/(8 pi f), which at slope 1/2 moves a crossing
// by at most 1/(4 pi f); the trapezoidal rule and the interpolation add at most a step.
TEST(Intensity, SignificantDurationOfASineBurst) {
  const SineBurst b;
  const double tol = 1 / (4 * kPi * b.f) + b.dt;
  const double span = b.t2 - b.t1;
  const Duration d = significant_duration(b.samples(), b.dt);
  EXPECT_NEAR(d.start, b.t1 + 0.05 * span, tol);
  EXPECT_NEAR(d.end, b.t1 + 0.95 * span, tol);
  // Nearly all of the energy: the window closes on the burst itself.
  const Duration whole = significant_duration(b.samples(), b.dt, 0.001, 0.999);
  EXPECT_NEAR(whole.start, b.t1, tol);
  EXPECT_NEAR(whole.end, b.t2, tol);
}

// A single spike: its energy rises over the two steps around it, so every crossing falls inside
// them. A shifted spike must shift the duration window with it.
TEST(Intensity, SignificantDurationFollowsASpike) {
  std::vector<double> a(100, 0.0);
  a[40] = 3;
  const Duration d = significant_duration(a, 0.1);
  EXPECT_GE(d.start, 3.9);
  EXPECT_LE(d.end, 4.1);
  EXPECT_GT(d.length(), 0.0);
}

TEST(Intensity, SignificantDurationEdgeCases) {
  const std::vector<double> zero(10, 0.0);
  EXPECT_EQ(significant_duration(zero, 0.1).length(), 0.0);
  EXPECT_TRUE(significant_duration({}, 0.1).length() == 0.0);
  EXPECT_THROW(significant_duration(zero, 0.1, 0.95, 0.05), std::invalid_argument);
  EXPECT_THROW(significant_duration(zero, 0.1, -0.1, 0.5), std::invalid_argument);
}

// Integral of |sin| over whole half-cycles: 2/pi per unit time. The grid holds the zero
// crossings, so the trapezoidal error is (2 pi f dt)^2 / 12 relative, 1.3e-5 here.
TEST(Intensity, CavOfASineBurst) {
  const SineBurst b;
  const double exact = 2 / kPi * (b.t2 - b.t1);
  EXPECT_NEAR(cumulative_absolute_velocity(b.samples(), b.dt), exact, 3e-5 * exact);
}

}  // namespace
}  // namespace duvore::wave
