#include "wave/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace duvore::wave {
namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// A Gaussian pulse g(t) = exp(-(t - t0)^2 / (2 s^2)) and its derivatives, with the ordinary
// transform G(w) = s sqrt(2 pi) exp(-s^2 w^2 / 2) exp(-i w t0). Acceleration g'' has
// velocity g' and displacement g; the file lacks zero frequency, so the displacement comes
// back as g minus its mean over the period, s sqrt(2 pi) / T.
struct Gaussian {
  double t0, s;
  double g(double t) const { return std::exp(-(t - t0) * (t - t0) / (2 * s * s)); }
  double g1(double t) const { return -(t - t0) / (s * s) * g(t); }
  double g2(double t) const { return ((t - t0) * (t - t0) / (s * s * s * s) - 1 / (s * s)) * g(t); }
  cd acc_spectrum(double w) const {  // transform of g''
    return -w * w * s * std::sqrt(2 * kPi) * std::exp(-s * s * w * w / 2) *
           std::exp(cd(0, -w * t0));
  }
};

ResultSpectra pulse_file(const Gaussian& p, double dom, int nom, SignConvention convention) {
  ResultSpectra r;
  r.dom = dom;
  r.nom = nom;
  r.nob = 1;
  r.spectra.resize(1);
  for (int k = 1; k <= nom; ++k) {
    cd a = p.acc_spectrum(k * dom);
    if (convention == SignConvention::plus_iwt) a = std::conj(a);
    r.spectra[0].push_back({a, 2.0 * a, -a});
  }
  return r;
}

// Period T = 20 s; s = 0.3 s keeps the pulse spectrum below exp(-40) at every Nyquist frequency
// of the table and the pulse below exp(-200) at both ends of the period, so the only error left
// is round-off: 1e-9 of the acceleration peak 1/s^2 is far above it and far below any
// discretisation or convention fault (those are O(1)). Lengths 2*nom: powers of two and not.
TEST(PointMotion, RecoversAnalyticPulseInBothConventions) {
  const double period = 20, dom = 2 * kPi / period;
  const Gaussian p{6.0, 0.3};
  for (int nom : {101, 128, 150, 256}) {
    for (SignConvention convention : {SignConvention::minus_iwt, SignConvention::plus_iwt}) {
      SCOPED_TRACE(::testing::Message()
                   << "nom = " << nom << ", convention " << static_cast<int>(convention));
      const Motion m = point_motion(pulse_file(p, dom, nom, convention), 0, convention);
      ASSERT_EQ(m.grid.n, 2 * nom);
      EXPECT_NEAR(m.grid.dt, period / (2 * nom), 1e-15);
      const double tol = 1e-9 / (p.s * p.s);
      const double mean_g = p.s * std::sqrt(2 * kPi) / period;
      for (int j = 0; j < m.grid.n; ++j) {
        const double t = j * m.grid.dt;
        ASSERT_NEAR(m.acc[0][j], p.g2(t), tol) << "t = " << t;
        ASSERT_NEAR(m.vel[0][j], p.g1(t), tol) << "t = " << t;
        ASSERT_NEAR(m.disp[0][j], p.g(t) - mean_g, tol) << "t = " << t;
        ASSERT_NEAR(m.acc[1][j], 2 * p.g2(t), 2 * tol);
        ASSERT_NEAR(m.acc[2][j], -p.g2(t), tol);
      }
    }
  }
}

// Reading a file in the wrong convention reverses time: the pulse at t0 shows at T - t0. This
// is what makes the sign line of the run listing matter.
TEST(PointMotion, WrongConventionReversesTime) {
  const double period = 20, dom = 2 * kPi / period;
  const Gaussian p{6.0, 0.3};
  const Motion m =
      point_motion(pulse_file(p, dom, 128, SignConvention::minus_iwt), 0, SignConvention::plus_iwt);
  for (int j = 0; j < m.grid.n; ++j)
    ASSERT_NEAR(m.acc[0][j], p.g2(period - j * m.grid.dt), 1e-9 / (p.s * p.s));
}

// One harmonic at a time, analytic: the coefficient T/2 at bin k is cos(k dom t); at the Nyquist
// bin the coefficient T gives cos(pi j) and an imaginary part cannot be represented. Velocity
// and displacement are the exact integrals sin/w and -cos/w^2. Bins below iom1 are absent.
TEST(PointMotion, SingleHarmonics) {
  const double period = 8, dom = 2 * kPi / period;
  const int nom = 12;
  struct Row {
    int k;
    cd value;    // ordinary-convention coefficient, in units of the period
    double amp;  // expected amplitude of cos(w t - phase)
    double phase;
  };
  const Row rows[] = {
      {3, {0.5, 0}, 1, 0},         // the first bin in the file
      {5, {0, -0.5}, 1, kPi / 2},  // -i/2: sin(w t)
      {7, {0.5 * std::sqrt(0.5), -0.5 * std::sqrt(0.5)}, 1, kPi / 4},
      {12, {1, 0}, 1, 0},  // Nyquist
      {12, {1, 3}, 1, 0},  // Nyquist: imaginary part dropped
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "k = " << row.k << ", value " << row.value);
    ResultSpectra r;
    r.dom = dom;
    r.iom1 = 3;  // bins 1 and 2 are not in the file
    r.nom = nom;
    r.nob = 1;
    r.spectra.resize(1);
    for (int k = 3; k <= nom; ++k) {
      const cd v = k == row.k ? row.value * period : cd{};
      r.spectra[0].push_back({v, v, v});
    }
    const Motion m = point_motion(r, 0, SignConvention::minus_iwt);
    const double w = row.k * dom;
    // Sums of at most 24 unit terms: round-off below 1e-13.
    for (int j = 0; j < m.grid.n; ++j) {
      const double t = j * m.grid.dt;
      ASSERT_NEAR(m.acc[0][j], row.amp * std::cos(w * t - row.phase), 1e-12);
      if (row.k < nom) {
        ASSERT_NEAR(m.vel[0][j], row.amp * std::sin(w * t - row.phase) / w, 1e-12);
        ASSERT_NEAR(m.disp[0][j], -row.amp * std::cos(w * t - row.phase) / (w * w), 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace duvore::wave
