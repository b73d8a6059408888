// Records that start at rest: tapered and padded before the corrections and the integration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "wave/corrections.h"
#include "wave/fixture.h"
#include "wave/waveform.h"

namespace duvore::wave {
namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;

using testing::Gaussian;

// The file's spectra of an acceleration with transform a(w): nom frequencies k pi / (nom dt).
ResultSpectra spectra_of(int nom, double dt, const std::function<cplx(double)>& a) {
  ResultSpectra r;
  r.nom = nom;
  r.nob = 1;
  r.dom = pi / (nom * dt);
  r.spectra.resize(1);
  for (int k = 1; k <= nom; ++k) {
    const cplx v = a(k * r.dom);
    r.spectra[0].push_back({v, 2.0 * v, -v});
  }
  return r;
}

constexpr int record_nom = 256;
constexpr double record_dt = 0.02;  // a record of 10.24 s
const Gaussian pulse{4.0, 0.15};

// The acceleration pulse g'' of a displacement pulse g: velocity g' and displacement g start
// and end at rest, where the periodic integrals of the same spectra give g minus its mean over
// the period. The pulse's spectrum is below exp(-270) at the Nyquist frequency and the pulse
// below exp(-300) at the tapered ends, so the band-limited integrals are exact to round-off:
// 1e-9 of the acceleration peak 44 m/s^2 allows for it; an integration constant or a wrapped
// integral errs by O(1).
TEST(RecordSynthesis, IntegratesFromRestAndEndsAtRest) {
  const ResultSpectra r =
      spectra_of(record_nom, record_dt, [](double w) { return -w * w * pulse.spectrum(w); });
  const Motion m = record_motion(r, 0, SignConvention::minus_iwt, record_dt);
  ASSERT_EQ(m.grid.n, 2 * record_nom);
  EXPECT_EQ(m.grid.dt, record_dt);
  const double tol = 1e-9;
  for (int j = 0; j < m.grid.n; ++j) {
    const double t = j * record_dt;
    ASSERT_NEAR(m.acc[0][j], pulse.g2(t), tol) << t;
    ASSERT_NEAR(m.vel[0][j], pulse.g1(t), tol) << t;
    ASSERT_NEAR(m.disp[0][j], pulse.g(t), tol) << t;
    ASSERT_NEAR(m.disp[1][j], 2 * pulse.g(t), 2 * tol) << t;
    ASSERT_NEAR(m.vel[2][j], -pulse.g1(t), tol) << t;
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(m.vel[c][0], 0.0, tol);
    EXPECT_NEAR(m.disp[c][0], 0.0, tol);
    EXPECT_NEAR(m.vel[c].back(), 0.0, tol);
    EXPECT_NEAR(m.disp[c].back(), 0.0, tol);
  }
  // The periodic integral of the same file starts displaced by minus the mean of g.
  const Motion periodic = point_motion(r, 0, SignConvention::minus_iwt);
  EXPECT_NEAR(periodic.disp[0][0], -pulse.s * std::sqrt(2 * pi) / (2 * record_nom * record_dt),
              1e-9);
}

// A velocity pulse g (acceleration g'): the displacement steps up by the area of g and stays,
// a static offset the periodic integral cannot hold.
TEST(RecordSynthesis, KeepsAStaticOffset) {
  const ResultSpectra r =
      spectra_of(record_nom, record_dt, [](double w) { return cplx(0, w) * pulse.spectrum(w); });
  const Motion m = record_motion(r, 0, SignConvention::minus_iwt, record_dt);
  for (int j = 0; j < m.grid.n; j += 7) {
    const double t = j * record_dt;
    ASSERT_NEAR(m.vel[0][j], pulse.g(t), 1e-9) << t;
    ASSERT_NEAR(m.disp[0][j], pulse.integral(t), 1e-9) << t;
  }
  EXPECT_NEAR(m.disp[0].back(), pulse.s * std::sqrt(2 * pi), 1e-9);
}

// The corrections act on the padded record: the result is the continuous inverse transform of
// the pulse's spectrum times the gain, a(t) = (1/pi) integral over w > 0 of Re[A G e^(i w t)],
// with its integrals from rest long before (division by i w: A G vanishes at w = 0), computed
// here by the trapezoid rule on a fine grid (the integrands are smooth and negligible beyond
// 150 rad/s). The high-pass at 0.5 Hz, acausal, spreads the pulse over a few seconds on both
// sides, inside the record and its pad. Agreement to 1e-6 of the peaks is far below any
// misplaced gain (a kappa of 0.02 s alone changes the peak by a tenth).
TEST(RecordSynthesis, CorrectionsActOnThePaddedRecord) {
  Corrections c;
  c.free_surface = true;
  c.kappa = 0.02;
  c.highpass = 0.5;
  // A site table without corners inside the band: a kink of the gain would give the filtered
  // pulse slowly decaying tails (as 1/t^2) that the padded record holds periodically.
  c.site = SiteTable({0.01, 100.0}, {1.0, 4.0});
  const auto accel = [](double w) { return -w * w * pulse.spectrum(w); };
  const ResultSpectra r = spectra_of(record_nom, record_dt, accel);
  const RecordSynthesis synthesis(r.nom, record_dt, c);
  EXPECT_GE(synthesis.padded_length(), 2 * record_nom + static_cast<int>(6 / (0.5 * record_dt)));
  const Motion m = record_motion(r, 0, SignConvention::minus_iwt, record_dt, c);

  const double dw = 0.002, wmax = 150;
  double peak_a = 0, peak_v = 0, peak_d = 0;
  for (double x : m.acc[0]) peak_a = std::max(peak_a, std::abs(x));
  for (double x : m.vel[0]) peak_v = std::max(peak_v, std::abs(x));
  for (double x : m.disp[0]) peak_d = std::max(peak_d, std::abs(x));
  for (int j = 0; j < m.grid.n; j += 16) {
    const double t = j * record_dt;
    double a = 0, v = 0, d = 0;
    for (int i = 1; i * dw <= wmax; ++i) {  // the integrands vanish at w = 0
      const double w = i * dw;
      const cplx ag = accel(w) * correction_gain(c, w / (2 * pi));
      const cplx e = std::exp(cplx(0, w * t));
      const cplx iw(0, w);
      a += (ag * e).real();
      v += (ag * e / iw).real();
      d += (ag * e / (iw * iw)).real();
    }
    a *= dw / pi, v *= dw / pi, d *= dw / pi;
    ASSERT_NEAR(m.acc[0][j], a, 1e-6 * peak_a) << t;
    ASSERT_NEAR(m.vel[0][j], v, 1e-6 * peak_v) << t;
    ASSERT_NEAR(m.disp[0][j], d, 1e-6 * peak_d) << t;
  }
}

// A slow oscillation over the whole period (the lowest harmonic, as simulations carry) is not
// quiet at the start of the record: with a high-pass filter its level at the start is taken
// off before the taper, so that it leaves no edge whose filter response would set velocity and
// displacement moving before the pulse. Without that, the edge sets the velocity at t = 0 to
// 14 % of its peak and the displacement to 3 %; with it, they stay near 1 %.
TEST(RecordSynthesis, HighPassLeavesNoEdgeOfASlowOscillation) {
  const double period = 2 * record_nom * record_dt;
  const double level = 5;  // m/s^2, against a pulse peak of 44
  ResultSpectra r =
      spectra_of(record_nom, record_dt, [](double w) { return -w * w * pulse.spectrum(w); });
  for (auto& c : r.spectra[0][0]) c += level * period / 2;  // level * cos(2 pi t / period)
  Corrections c;
  c.highpass = 0.5;
  const Motion m = record_motion(r, 0, SignConvention::minus_iwt, record_dt, c);
  for (int k = 0; k < 3; ++k) {
    double peak_v = 0, peak_d = 0;
    for (double x : m.vel[k]) peak_v = std::max(peak_v, std::abs(x));
    for (double x : m.disp[k]) peak_d = std::max(peak_d, std::abs(x));
    EXPECT_LT(std::abs(m.vel[k][0]), 0.02 * peak_v) << k;
    EXPECT_LT(std::abs(m.disp[k][0]), 0.02 * peak_d) << k;
  }
}

// The split path (motion_into) gives motion()'s doubles to the bit: random spectra with exact
// zeros of both signs among them (where the written-out complex products and divisions would
// show a changed sign of zero), without and with each kind of correction, a record length that
// is not a power of two (taken by motion() itself), a value beyond the written-out forms' range
// (likewise), and a workspace used for several records in turn.
TEST(RecordSynthesis, SplitPathEqualsMotionToTheBit) {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> normal;
  std::uniform_int_distribution<int> pick(0, 19);
  auto value = [&]() {
    const int p = pick(rng);
    return p == 0 ? 0.0 : p == 1 ? -0.0 : 0.01 * normal(rng);
  };
  auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  Corrections high;
  high.highpass = 0.1;
  Corrections all = high;
  all.lowpass = 20.0;
  all.free_surface = true;
  all.kappa = 0.03;
  struct Row {
    const char* name;
    int nom;
    double dt;
    Corrections corrections;
    double big = 0;  // a value put into the spectrum, when not 0
  };
  const Row rows[] = {{"plain", 512, 0.01, {}},
                      {"high-pass", 1024, 0.01, high},
                      {"all corrections", 256, 0.005, all},
                      {"not a power of two", 300, 0.01, high},
                      {"beyond the written-out range", 256, 0.01, {}, 1e300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RecordSynthesis synthesis(row.nom, row.dt, row.corrections);
    RecordWorkspace ws = synthesis.workspace();
    Motion got;
    for (int record = 0; record < 3; ++record) {
      for (auto& c : ws.spectra)
        for (cplx& v : c) v = {value(), value()};
      if (row.big != 0) ws.spectra[1][7] = {row.big, 0};
      synthesis.motion_into(ws, got);
      const Motion want = synthesis.motion(ws.spectra);
      EXPECT_EQ(got.grid.n, want.grid.n);
      for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(same(got.acc[c], want.acc[c])) << c;
        EXPECT_TRUE(same(got.vel[c], want.vel[c])) << c;
        EXPECT_TRUE(same(got.disp[c], want.disp[c])) << c;
        EXPECT_TRUE(same(got.jma[c], want.jma[c])) << c;
      }
    }
  }
}

}  // namespace
}  // namespace duvore::wave
