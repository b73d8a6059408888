#include "wave/response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace duvore::wave {
namespace {

constexpr double pi = std::numbers::pi;

// Reference: classical fourth-order Runge-Kutta on u'' + 2 z w u' + w^2 u = -a(t), with a
// linear between samples, `sub` sub-steps per sample step, followed by three natural periods of
// free vibration (the peak of a damped free vibration comes within its first half period).
// The peak is taken at the sample instants, where the exact recursion reports it.
double reference_sd(const std::vector<double>& acc, double dt, double period, double z, int sub) {
  const double w = 2 * pi / period;
  const std::size_t n = acc.size();
  const std::size_t steps = n - 1 + static_cast<std::size_t>(std::ceil(3 * period / dt));
  auto load = [&](std::size_t j, double frac) {
    const double a0 = j < n ? acc[j] : 0.0, a1 = j + 1 < n ? acc[j + 1] : 0.0;
    return a0 + (a1 - a0) * frac;
  };
  double u = 0, v = 0, umax = 0;
  const double h = dt / sub;
  for (std::size_t j = 0; j < steps; ++j) {
    for (int s = 0; s < sub; ++s) {
      auto f = [&](double frac, double uu, double vv) {
        return -load(j, frac) - 2 * z * w * vv - w * w * uu;
      };
      const double f0 = static_cast<double>(s) / sub, fh = (s + 0.5) / sub, f1 = (s + 1.0) / sub;
      const double k1u = v, k1v = f(f0, u, v);
      const double k2u = v + h / 2 * k1v, k2v = f(fh, u + h / 2 * k1u, v + h / 2 * k1v);
      const double k3u = v + h / 2 * k2v, k3v = f(fh, u + h / 2 * k2u, v + h / 2 * k2v);
      const double k4u = v + h * k3v, k4v = f(f1, u + h * k3u, v + h * k3v);
      u += h / 6 * (k1u + 2 * k2u + 2 * k3u + k4u);
      v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    umax = std::max(umax, std::abs(u));
  }
  return umax;
}

// An irregular record that ends while still shaking, so that for long periods the peak comes in
// the free vibration after the last sample.
std::vector<double> irregular_record(double dt, int n) {
  std::vector<double> a(n);
  for (int j = 0; j < n; ++j) {
    const double t = j * dt;
    a[j] = std::sin(7.1 * t) * std::exp(-0.3 * t) + 0.6 * std::sin(23.0 * t + 1.0) +
           0.4 * std::cos(2.3 * t * t);
  }
  return a;
}

// Periods from far below the sample step (w dt = 31) to far above it, dampings from none to
// heavy. RK4 has a global error of order (w h)^4 relative; with h = dt/50, and h = dt/5000 for
// the stiff oscillator (w = 3142 rad/s), w h stays at or below 0.013 and the error below 1e-7.
// 1e-6 relative leaves room and still catches any wrong coefficient (those err by percent or
// more).
TEST(OscillatorPeak, MatchesSubSteppedIntegration) {
  const double dt = 0.01;
  const std::vector<double> a = irregular_record(dt, 400);
  for (double period : {0.002, 0.02, 0.1, 0.5, 2.0, 10.0}) {
    for (double z : {0.0, 0.05, 0.3}) {
      SCOPED_TRACE(::testing::Message() << "period " << period << ", damping " << z);
      const int sub = period < 0.01 ? 5000 : 50;
      const double want = reference_sd(a, dt, period, z, sub);
      const OscillatorPeak got = oscillator_peak(a, dt, period, z);
      EXPECT_NEAR(got.sd, want, 1e-6 * want);
      const double w = 2 * pi / period;
      EXPECT_NEAR(got.psv, w * got.sd, 1e-12 * w * got.sd);
      EXPECT_NEAR(got.psa, w * w * got.sd, 1e-12 * w * w * got.sd);
    }
  }
}

// A stiff oscillator follows the ground: PSA tends to the peak ground acceleration. With
// w = 2 pi / 0.001 s the quasi-static error is about 2 z / (w * 0.1 s), below 1e-3 here.
TEST(OscillatorPeak, StiffOscillatorGivesPeakGroundAcceleration) {
  const double dt = 0.01;
  const std::vector<double> a = irregular_record(dt, 400);
  double pga = 0;
  for (double v : a) pga = std::max(pga, std::abs(v));
  EXPECT_NEAR(oscillator_peak(a, dt, 0.001, 0.05).psa, pga, 2e-3 * pga);
}

// A short impulse-like input: a triangle of one sample step on each side (area a0 * dt), then
// rest. Its response is close to the impulse response dt * a0 * exp(-z w t) sin(wd t) / wd, so
// the peak is of that size, and it comes in the free vibration after the pulse, which is where
// a wrong free-vibration coefficient shows. Reference and tolerance as above.
TEST(OscillatorPeak, ImpulseLikeInputMatchesSubSteppedIntegration) {
  const double dt = 0.01;
  std::vector<double> a(300, 0.0);
  a[10] = 50;
  for (double period : {0.05, 0.3, 1.0, 4.0}) {
    for (double z : {0.02, 0.05, 0.2}) {
      SCOPED_TRACE(::testing::Message() << "period " << period << ", damping " << z);
      const double want = reference_sd(a, dt, period, z, 50);
      EXPECT_NEAR(oscillator_peak(a, dt, period, z).sd, want, 1e-6 * want);
    }
  }
}

// Under a long harmonic input A sin(W t) the response settles to the steady-state amplitude
// A / sqrt((w^2 - W^2)^2 + (2 z w W)^2) (any text on vibrations). The peak is measured after
// the free transient has decayed below 1e-8 of it (exp(-z w t) at t = 18.5 / (z w)). Errors
// left: the load is linear between samples (relative error about (W dt)^2 / 8 = 5e-6 here) and
// the peak is taken at samples ((w dt)^2 / 8 at most, 2e-5 for the 2 Hz oscillator), so 1e-4
// relative. Below, at and above resonance, light and heavy damping.
TEST(Oscillator, SteadyStateAmplitudeUnderHarmonicInput) {
  const double dt = 0.001, amplitude = 3.0, big_w = 2 * pi * 1.0;
  for (double ratio : {0.5, 1.0, 2.0}) {  // W / w
    for (double z : {0.05, 0.2}) {
      SCOPED_TRACE(::testing::Message() << "W/w " << ratio << ", damping " << z);
      const double w = big_w / ratio;
      const double settle = 18.5 / (z * w), length = settle + 3.0;
      std::vector<double> a(static_cast<std::size_t>(length / dt));
      for (std::size_t j = 0; j < a.size(); ++j) a[j] = amplitude * std::sin(big_w * j * dt);
      const Oscillator o(dt, 2 * pi / w, z);
      std::vector<double> u;
      o.displacement(a, u);
      ASSERT_EQ(u.size(), a.size() + static_cast<std::size_t>(std::ceil(2 * pi / w / dt)) + 1);
      double got = 0;
      for (std::size_t j = static_cast<std::size_t>(settle / dt); j < a.size(); ++j)
        got = std::max(got, std::abs(u[j]));
      const double want = amplitude / std::hypot(w * w - big_w * big_w, 2 * z * w * big_w);
      EXPECT_NEAR(got, want, 1e-4 * want);
    }
  }
}

// The 61 log-spaced periods from 0.01 to 10 s, and the twelve periods of loss models exactly
// (two of them, 0.1 and 1 s, are log-spaced periods too): 71, ascending.
TEST(StandardPeriods, LogSpacedFromOneHundredthToTenSecondsAndTheLossModelPeriods) {
  const std::vector<double> t = standard_periods();
  ASSERT_EQ(t.size(), 71u);
  EXPECT_DOUBLE_EQ(t.front(), 0.01);
  EXPECT_DOUBLE_EQ(t.back(), 10.0);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  EXPECT_EQ(std::adjacent_find(t.begin(), t.end()), t.end());
  for (int k = 0; k <= 60; ++k) {
    const double want = std::pow(10.0, 0.05 * k - 2);
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [want](double p) {
      return std::abs(p - want) <= 1e-14 * want;
    })) << k;
  }
  for (double p : {0.1, 0.2, 0.3, 0.5, 0.6, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0})
    EXPECT_NE(std::find(t.begin(), t.end(), p), t.end()) << p;
}

// The oscillator at exactly the loss-model periods of the standard set, against the sub-stepped
// Runge-Kutta integration above (an independent solution of the same equation), for the
// irregular record and for a record whose step does not divide the periods (dt = 0.007 s).
// Tolerance as in MatchesSubSteppedIntegration.
TEST(OscillatorPeak, LossModelPeriodsMatchSubSteppedIntegration) {
  const std::vector<double> t = standard_periods();
  for (double dt : {0.01, 0.007}) {
    const std::vector<double> a = irregular_record(dt, 500);
    for (double p : loss_model_periods) {
      const auto at = std::find(t.begin(), t.end(), p);
      ASSERT_NE(at, t.end()) << p;
      SCOPED_TRACE(::testing::Message() << "dt " << dt << ", period " << *at);
      const double want = reference_sd(a, dt, *at, 0.05, 50);
      const OscillatorPeak got = oscillator_peak(a, dt, *at, 0.05);
      EXPECT_NEAR(got.sd, want, 1e-6 * want);
      const double w = 2 * pi / p;
      EXPECT_NEAR(got.psa, w * w * want, 1e-6 * w * w * want);
    }
  }
}

TEST(OscillatorPeak, RejectsInvalidParameters) {
  const std::vector<double> a(10, 1.0);
  EXPECT_THROW(oscillator_peak(a, 0.01, 0.0, 0.05), std::invalid_argument);
  EXPECT_THROW(oscillator_peak(a, 0.0, 1.0, 0.05), std::invalid_argument);
  EXPECT_THROW(oscillator_peak(a, 0.01, 1.0, 1.0), std::invalid_argument);
  EXPECT_THROW(oscillator_peak(a, 0.01, 1.0, -0.1), std::invalid_argument);
}

}  // namespace
}  // namespace duvore::wave
