#include "wave/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "wave/fixture.h"

namespace duvore::wave {
namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;

using testing::Gaussian;

// In the file's convention: "changed" files hold the ordinary transform, "unchanged" files its
// conjugate (a delay multiplies by exp(+i w T)).
cplx in_file(cplx ordinary, SignConvention convention) {
  return convention == SignConvention::minus_iwt ? ordinary : std::conj(ordinary);
}

// The whole reading path on an analytic pair: the spectrum of an acceleration pulse
// A g(t) delayed by T = t0, written as result-file text (E12.5) in either sign setting, comes
// back as the pulse at T with amplitude A when read with the same setting, and at -T (that is
// period - T, the series being periodic) when read with the other one.
// The file has no zero frequency, so the series is the pulse minus its mean A s sqrt(2 pi) / P.
// Error budget: E12.5 keeps five digits (5e-6 relative per value); summed over the bins of a
// pulse whose amplitude spectrum integrates to about A, that is below 1e-5 A. The pulse
// spectrum is below exp(-40) at the Nyquist frequency and the pulse below exp(-200) at both ends
// of the period, so no aliasing enters. 3e-5 A leaves room; a wrong scale (2 pi, the period, a
// factor 2) or a wrong direction of time errs by O(A).
TEST(ReadAndSynthesise, GaussianPulseComesBackAtItsDelayWithItsAmplitude) {
  const double period = 20, dom = 2 * pi / period, amplitude = 3.5;
  const Gaussian p{6.0, 0.3};
  for (int nom : {150, 256}) {  // 300 samples (chirp transform) and 512 (radix 2)
    for (SignConvention written : {SignConvention::minus_iwt, SignConvention::plus_iwt}) {
      for (SignConvention read : {SignConvention::minus_iwt, SignConvention::plus_iwt}) {
        SCOPED_TRACE(::testing::Message()
                     << "nom " << nom << ", written " << static_cast<int>(written) << ", read "
                     << static_cast<int>(read));
        const std::string text = testing::result_file_text(dom, 1, nom, 1, [&](int, int k) {
          const cplx a = in_file(amplitude * p.spectrum(k * dom), written);
          return std::array<cplx, 3>{a, cplx{}, -a};
        });
        std::istringstream in(text);
        const ResultSpectra r = read_result_file(in, "pulse");
        const Motion m = point_motion(r, 0, read);
        ASSERT_EQ(m.grid.n, 2 * nom);
        // dom is printed with six decimals: dt follows the printed value.
        const double dt = pi / (nom * r.dom);
        EXPECT_DOUBLE_EQ(m.grid.dt, dt);
        const double mean = amplitude * p.s * std::sqrt(2 * pi) / period;
        const bool right = read == written;
        double peak = 0, peak_time = 0;
        for (int j = 0; j < m.grid.n; ++j) {
          const double t = j * dt;
          const double want = amplitude * p.g(right ? t : period - t) - mean;
          ASSERT_NEAR(m.acc[0][j], want, 3e-5 * amplitude) << "t = " << t;
          ASSERT_NEAR(m.acc[2][j], -want, 3e-5 * amplitude) << "t = " << t;
          ASSERT_NEAR(m.acc[1][j], 0.0, 1e-12 * amplitude);  // shares a transform with x
          if (m.acc[0][j] > peak) peak = m.acc[0][j], peak_time = t;
        }
        EXPECT_NEAR(peak_time, right ? p.t0 : period - p.t0, dt / 2);
      }
    }
  }
}

// Velocity and displacement are the integrals of the acceleration: for the acceleration
// g''(t) they are g' and g minus its mean over the period. In memory, without the file's
// rounding, so the only error is round-off: 1e-9 of the acceleration peak 1/s^2 is far above
// it and far below any fault in the integration (those are O(1)).
TEST(Synthesise, IntegratesInTheFrequencyDomain) {
  const double period = 20, dom = 2 * pi / period;
  const Gaussian p{6.0, 0.3};
  for (int nom : {101, 128}) {
    SCOPED_TRACE(nom);
    ResultSpectra r;
    r.dom = dom;
    r.nom = nom;
    r.nob = 1;
    r.spectra.resize(1);
    for (int k = 1; k <= nom; ++k) {
      const double w = k * dom;
      const cplx a = -w * w * p.spectrum(w);  // transform of g''
      r.spectra[0].push_back({a, 2.0 * a, -a});
    }
    const Motion m = point_motion(r, 0, SignConvention::minus_iwt);
    const double tol = 1e-9 / (p.s * p.s);
    const double mean_g = p.s * std::sqrt(2 * pi) / period;
    for (int j = 0; j < m.grid.n; ++j) {
      const double t = j * m.grid.dt;
      ASSERT_NEAR(m.acc[0][j], p.g2(t), tol) << "t = " << t;
      ASSERT_NEAR(m.vel[0][j], p.g1(t), tol) << "t = " << t;
      ASSERT_NEAR(m.disp[0][j], p.g(t) - mean_g, tol) << "t = " << t;
      ASSERT_NEAR(m.acc[1][j], 2 * p.g2(t), 2 * tol);
      ASSERT_NEAR(m.vel[2][j], -p.g1(t), tol);
    }
  }
}

// One harmonic at a time, analytic: the coefficient T/2 at bin k is cos(k dom t); at the Nyquist
// bin the coefficient T gives cos(pi j) and an imaginary part cannot be represented. Velocity
// and displacement are the exact integrals sin/w and -cos/w^2. Bins below iom1 are absent.
TEST(Synthesise, SingleHarmonics) {
  const double period = 8, dom = 2 * pi / period;
  const int nom = 12;
  struct Row {
    int k;
    cplx value;  // ordinary-convention coefficient, in units of the period
    double phase;
  };
  const Row rows[] = {
      {3, {0.5, 0}, 0},        // the first bin in the file
      {5, {0, -0.5}, pi / 2},  // -i/2: sin(w t)
      {7, {0.5 * std::sqrt(0.5), -0.5 * std::sqrt(0.5)}, pi / 4},
      {12, {1, 0}, 0},  // Nyquist
      {12, {1, 3}, 0},  // Nyquist: imaginary part dropped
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
      const cplx v = k == row.k ? row.value * period : cplx{};
      r.spectra[0].push_back({v, v, v});
    }
    const Motion m = point_motion(r, 0, SignConvention::minus_iwt);
    const double w = row.k * dom;
    // Sums of at most 24 unit terms: round-off below 1e-13.
    for (int j = 0; j < m.grid.n; ++j) {
      const double t = j * m.grid.dt;
      ASSERT_NEAR(m.acc[0][j], std::cos(w * t - row.phase), 1e-12);
      if (row.k < nom) {
        ASSERT_NEAR(m.vel[1][j], std::sin(w * t - row.phase) / w, 1e-12);
        ASSERT_NEAR(m.disp[2][j], -std::cos(w * t - row.phase) / (w * w), 1e-12);
      }
    }
  }
}

// Every correction is a real gain at the harmonic's frequency: a cosine of unit amplitude at
// f = k / T comes back as gain * cosine, on all three components, with its phase unchanged
// (zero phase). Gains by hand: Butterworth order 4 at the corner 1/sqrt(2); an octave past
// the corner 1/sqrt(1 + 2^8) = 1/sqrt(257); the site table (1 Hz, 1), (4 Hz, 16) is f^2
// between its rows, so 4 at 2 Hz, and holds 16 above 4 Hz.
TEST(Synthesise, CorrectionsScaleEachHarmonicByTheirGain) {
  const double period = 8, dom = 2 * pi / period;
  const int nom = 64;  // Nyquist 8 Hz
  struct Row {
    const char* name;
    int k;  // f = k / 8 Hz
    Corrections c;
    double gain;
  };
  Corrections fs, hp, lp, site, all;
  fs.free_surface = true;
  hp.highpass = 2.0;
  lp.lowpass = 1.0;
  site.site = SiteTable({1, 4}, {1, 16});
  all = site;
  all.free_surface = true;
  all.lowpass = 2.0;
  const Row rows[] = {
      {"none", 16, {}, 1.0},
      {"free surface", 16, fs, 2.0},
      {"high-pass at its corner", 16, hp, 1 / std::sqrt(2.0)},
      {"high-pass an octave below", 8, hp, 1 / std::sqrt(257.0)},
      {"low-pass at its corner", 8, lp, 1 / std::sqrt(2.0)},
      {"low-pass an octave above", 16, lp, 1 / std::sqrt(257.0)},
      {"site between rows", 16, site, 4.0},
      {"site above the table", 48, site, 16.0},
      {"site below the table", 2, site, 1.0},
      {"all together", 16, all, 2 * 4 / std::sqrt(2.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResultSpectra r;
    r.dom = dom;
    r.nom = nom;
    r.nob = 1;
    r.spectra.resize(1);
    for (int k = 1; k <= nom; ++k) {
      const cplx v = k == row.k ? cplx(period / 2, 0) : cplx{};
      r.spectra[0].push_back({v, v, v});
    }
    const Motion m = point_motion(r, 0, SignConvention::minus_iwt, row.c);
    const double w = row.k * dom;
    for (int j = 0; j < m.grid.n; ++j)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(m.acc[c][j], row.gain * std::cos(w * j * m.grid.dt), 1e-12);
  }
}

TEST(UnitScale, ConvertsFromSi) {
  const UnitScale m = unit_scale(Units::m), gal = unit_scale(Units::gal), g = unit_scale(Units::g);
  EXPECT_EQ(m.acc, 1.0);
  EXPECT_EQ(gal.acc, 100.0);
  EXPECT_EQ(gal.disp, 100.0);
  EXPECT_DOUBLE_EQ(g.acc * 9.80665, 1.0);
  EXPECT_EQ(g.vel, 100.0);
  EXPECT_STREQ(g.acc_name, "g");
  EXPECT_STREQ(gal.acc_name, "cm/s2");
}

}  // namespace
}  // namespace duvore::wave
