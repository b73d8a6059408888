// The numerics of one sub-fault's synthesis: spectral factors, the target spectrum and its
// draws, the completion, the amplitude restoration and the shaping iterations.
#include "source/synthesis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "random/ran0.h"
#include "source/fft.h"

namespace duvore {
namespace {

const double pi = 4.0 * std::atan(1.0);

TEST(Modulus, AgreesWithHypotAndNeverOverflows) {
  EXPECT_EQ(modulus({3.0, -4.0}), 5.0);
  EXPECT_EQ(modulus({0.0, 0.0}), 0.0);
  EXPECT_EQ(modulus({-2.5, 0.0}), 2.5);
  EXPECT_EQ(modulus({0.0, -2.5}), 2.5);
  EXPECT_EQ(modulus({1.0, 1e-20}), 1.0);
  // sqrt(2) 1e300 would overflow if the squares were formed directly; one rounding of the
  // ratio form costs at most a few ulps.
  EXPECT_NEAR(modulus({1e300, -1e300}), std::numbers::sqrt2 * 1e300, 4e284);
  EXPECT_NEAR(modulus({0.3, 0.7}), std::hypot(0.3, 0.7), 2e-16);
}

struct AmplitudeCase {
  double f, fc, fmax, fmaxpow, expected;
};

TEST(MomentRateAmplitude, CornerAndHighCut) {
  const AmplitudeCase cases[] = {
      {0.0, 1.0, 10.0, 4.0, 1.0},                    // 1 at zero frequency for s > 0
      {2.0, 2.0, 1e300, 4.0, 0.5},                   // s = 1/2 at fc
      {3.0, 1e300, 3.0, 1.0, 1.0 / std::sqrt(2.0)},  // p = 1/sqrt(2) at fmax
      {3.0, 1e300, 3.0, 4.0, 1.0 / std::sqrt(2.0)},  // whatever the exponent
      {3.0, 1e300, 3.0, 0.7, 1.0 / std::sqrt(2.0)},
      {4.0, 2.0, 2.0, 2.0, 1.0 / 5.0 / std::sqrt(17.0)},  // 1/(1 + 4) / sqrt(1 + 2^4)
  };
  for (const AmplitudeCase& c : cases)
    EXPECT_NEAR(moment_rate_amplitude(c.f, c.fc, c.fmax, c.fmaxpow), c.expected, 1e-15)
        << c.f << " " << c.fc << " " << c.fmax << " " << c.fmaxpow;
}

TEST(PhaseDamping, SinToTheFourth) {
  EXPECT_EQ(phase_damping(0.0, 2.0), 0.0);
  EXPECT_NEAR(phase_damping(1.0, 2.0), 0.25, 1e-15);  // sin^4(pi/4)
  EXPECT_NEAR(phase_damping(2.0, 2.0), 1.0, 1e-15);
}

// A grid with f = k / 2 Hz exactly: dom = pi gives om / (2 pi) = k / 2.
constexpr int nom = 8;
const SpectrumShape shape{1.5, 3.0, 2.0};

std::vector<double> draws(std::int32_t& seed, int n) {
  std::vector<double> r(static_cast<std::size_t>(n));
  for (double& x : r) x = ran0(seed);
  return r;
}

TEST(TargetSpectrum, OneDrawPerBinAndTheOmegaSquaredAmplitude) {
  std::int32_t seed = 17;
  std::vector<cplx> fx(nom + 1), fx1(nom + 1);
  std::vector<PhaseRecord> phases(nom + 1);
  target_spectrum(shape, pi, nom, 0.0, seed, fx.data(), fx1.data(), phases.data());

  std::int32_t reference = 17;
  const std::vector<double> r = draws(reference, nom + 1);
  EXPECT_EQ(seed, reference) << "bin 0 draws too: nom + 1 draws in all";

  EXPECT_EQ(fx[0], cplx(0.0, 0.0));
  for (int k = 0; k <= nom; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const double f = 0.5 * k;
    const double om = k * pi;
    const double ran = 2 * pi * (r[i] - 0.5);
    EXPECT_EQ(phases[i].f, f);
    // fphase = 0 damps nothing.
    EXPECT_EQ(phases[i].ran, ran);
    EXPECT_EQ(phases[i].phsav, pi);
    // -om^2 sa e^(-i ran): the second derivative of the moment rate, phase of opposite sign.
    const double sa = 1.0 / (1.0 + (f / 1.5) * (f / 1.5)) / std::sqrt(1.0 + std::pow(f / 3.0, 4.0));
    EXPECT_NEAR(fx[i].real(), -om * om * sa * std::cos(ran), 1e-13) << k;
    EXPECT_NEAR(fx[i].imag(), om * om * sa * std::sin(ran), 1e-13) << k;
    EXPECT_EQ(fx1[i], fx[i]);
  }
}

// The source functions compute the amplitudes once per sub-fault for both sets; the spectrum
// must carry the bits of the per-bin evaluation in the order the formula reads.
TEST(TargetSpectrum, SharedAmplitudesGiveTheBitsOfThePerBinForm) {
  const double fphase = 2.0;
  std::int32_t seed = 99;
  std::vector<double> sa(nom + 1);
  target_amplitudes(shape, pi, nom, sa.data());
  std::vector<cplx> fx(nom + 1), fx1(nom + 1);
  for (int set = 0; set < 2; ++set) {
    std::int32_t reference = seed;
    target_spectrum_from(sa.data(), pi, nom, fphase, seed, fx.data(), fx1.data(), nullptr);
    for (int k = 0; k <= nom; ++k) {
      const double om = static_cast<double>(k) * pi;
      const double f = om / (pi + pi);
      const double a = moment_rate_amplitude(f, shape.fc, shape.fmax, shape.fmaxpow);
      double ran = 2 * pi * (ran0(reference) - 0.5);
      if (f < fphase) ran = ran * phase_damping(f, fphase);
      const double scale = -(om * om) * a;
      const cplx expected(scale * std::cos(ran), scale * -std::sin(ran));
      EXPECT_EQ(fx[static_cast<std::size_t>(k)], expected) << set << " " << k;
    }
    EXPECT_EQ(seed, reference);
  }
}

// The source functions keep one high-cut filter per thread and form it again only for another
// fmax, exponent or grid: through any sequence of shapes the amplitudes carry the bits of the
// form without a filter, also for an fmax of -0 after +0 (equal, yet another filter).
TEST(TargetSpectrum, SharedHighCutFilterGivesTheBitsOfThePlainForm) {
  struct Step {
    SpectrumShape shape;
    double dom;
    int nom;
  };
  const Step steps[] = {{{1.5, 3.0, 2.0}, pi, 8},    {{0.7, 3.0, 2.0}, pi, 8},
                        {{0.7, 3.0, 1.0}, pi, 8},    {{0.7, 6.0, 1.0}, pi, 8},
                        {{0.7, 6.0, 1.0}, 0.3, 8},   {{0.7, 6.0, 1.0}, 0.3, 16},
                        {{0.7, 0.0, 1.5}, 0.3, 16},  {{0.7, -0.0, 1.5}, 0.3, 16},
                        {{2.0, -0.0, 1.5}, 0.3, 16}, {{2.0, 6.0, 1.0}, 0.3, 16}};
  HighCutFilter filter;
  for (const Step& step : steps) {
    std::vector<double> plain(static_cast<std::size_t>(step.nom) + 1);
    std::vector<double> shared(plain.size());
    target_amplitudes(step.shape, step.dom, step.nom, plain.data());
    target_amplitudes(step.shape, step.dom, step.nom, filter, shared.data());
    for (std::size_t k = 0; k < plain.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(shared[k]), std::bit_cast<std::uint64_t>(plain[k]))
          << "fmax " << step.shape.fmax << " bin " << k;
  }
}

TEST(TargetSpectrum, PhasesDampedBelowFphase) {
  std::int32_t seed = 5;
  std::vector<cplx> fx(nom + 1), fx1(nom + 1);
  std::vector<PhaseRecord> phases(nom + 1);
  const double fphase = 2.0;  // bins 0 ... 3 damped, bin 2 at fphase / 2
  target_spectrum(shape, pi, nom, fphase, seed, fx.data(), fx1.data(), phases.data());
  std::int32_t reference = 5;
  const std::vector<double> r = draws(reference, nom + 1);
  EXPECT_EQ(phases[0].phsav, 0.0);
  EXPECT_NEAR(phases[2].phsav, pi / 4, 1e-15);
  EXPECT_NEAR(phases[2].ran, 2 * pi * (r[2] - 0.5) / 4, 1e-15);
  EXPECT_NEAR(phases[1].phsav, pi * std::pow(std::sin(pi / 8), 4), 1e-15);
  for (std::size_t k = 4; k <= nom; ++k) {
    EXPECT_EQ(phases[k].phsav, pi) << k;  // f >= fphase: undamped
    EXPECT_EQ(phases[k].ran, 2 * pi * (r[k] - 0.5)) << k;
  }
}

TEST(TargetSpectrum, FphaseAboveTheGridDampsEveryBin) {
  std::int32_t seed = 5;
  std::vector<cplx> fx(nom + 1), fx1(nom + 1);
  std::vector<PhaseRecord> phases(nom + 1);
  target_spectrum(shape, pi, nom, 100.0, seed, fx.data(), fx1.data(), phases.data());
  for (std::size_t k = 1; k <= nom; ++k) {
    EXPECT_LT(phases[k].phsav, pi);
    EXPECT_GT(phases[k].phsav, phases[k - 1].phsav);
  }
}

TEST(CompleteConjugate, MirrorsAllButZeroAndTheHighestBin) {
  std::vector<cplx> fx(8);
  for (int k = 0; k <= 4; ++k) fx[static_cast<std::size_t>(k)] = cplx(k + 1.0, k + 10.0);
  complete_conjugate(fx.data(), 8);
  EXPECT_EQ(fx[0], cplx(1.0, 10.0));
  EXPECT_EQ(fx[4], cplx(5.0, 14.0));  // not made real
  EXPECT_EQ(fx[5], cplx(4.0, -13.0));
  EXPECT_EQ(fx[6], cplx(3.0, -12.0));
  EXPECT_EQ(fx[7], cplx(2.0, -11.0));
}

TEST(RestoreAmplitude, TargetModulusWithTheShapedPhase) {
  const double dt = 0.5;
  std::vector<cplx> fx = {{6.0, 8.0}, {0.0, -4.0}, {2.0, 0.0}};
  const std::vector<cplx> fx1 = {{0.0, 0.0}, {3.0, 4.0}, {-1.0, 0.0}};
  restore_amplitude(fx.data(), fx1.data(), 2, dt);
  EXPECT_EQ(fx[0], cplx(0.0, 0.0));   // target 0: the zero-frequency bin stays 0
  EXPECT_EQ(fx[1], cplx(0.0, -5.0));  // phase of (0, -2), modulus 5
  EXPECT_EQ(fx[2], cplx(1.0, 0.0));   // phase of (1, 0), modulus 1
}

TEST(RestoreAmplitude, ZeroModulusTakesTheTargetValue) {
  // The shaped spectrum has no phase to keep: instead of 0/0 the bin takes the target.
  std::vector<cplx> fx = {{0.0, 0.0}, {0.0, -0.0}, {1e-300, 0.0}};
  const std::vector<cplx> fx1 = {{0.0, 0.0}, {3.0, -4.0}, {2.0, 2.0}};
  restore_amplitude(fx.data(), fx1.data(), 2, 1e-30);  // 1e-300 x 1e-30 underflows to 0
  EXPECT_EQ(fx[0], cplx(0.0, 0.0));
  EXPECT_EQ(fx[1], cplx(3.0, -4.0));
  EXPECT_EQ(fx[2], cplx(2.0, 2.0));
}

// The restoration runs two bins at a time in vector registers on x86-64; every bin must get
// the bits of the straightforward form below, through every branch of the modulus (the
// imaginary part larger or smaller, negligible beside the real part, equal to it), the bin of
// modulus zero, signed zeros, magnitudes near overflow and underflow, and a last bin on its own.
TEST(RestoreAmplitude, BitForBitTheStraightforwardForm) {
  const auto straightforward = [](cplx& x, const cplx& x1, double dt) {
    const cplx scaled(x.real() * dt, x.imag() * dt);
    const double shaped = modulus(scaled);
    if (shaped == 0.0) {
      x = x1;
      return;
    }
    const double target = modulus(x1);
    x = cplx(scaled.real() * target / shaped, scaled.imag() * target / shaped);
  };
  std::vector<cplx> fx = {
      {0.0, 0.0},    {-0.0, 0.0},  {3.0, -4.0},     {-4.0, 3.0}, {1.0, 1e-20},    {1e-20, -1.0},
      {2.5, 2.5},    {-2.5, -2.5}, {0.0, -7.0},     {-0.0, 7.0}, {1e300, -1e300}, {1e-300, 3e-310},
      {5e-324, 0.0}, {0.7, -0.3},  {-1e5, 123.456}, {6.0, 8.0},  {1.0, -0.0}};
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int i = 0; i < 40; ++i) fx.emplace_back(uniform(engine), uniform(engine) * 1e3);
  std::vector<cplx> fx1(fx.size());
  for (std::size_t k = 0; k < fx.size(); ++k)
    fx1[k] = k % 5 == 0 ? cplx(0.0, -0.0) : cplx(uniform(engine), uniform(engine) * 1e-8);
  fx1[11] = cplx(-1e300, 1e300);
  for (double dt : {0.01, 1.0, 1e-30}) {
    // An even and an odd number of bins, so that the last bin also goes alone.
    for (int nom : {static_cast<int>(fx.size()) - 1, static_cast<int>(fx.size()) - 2}) {
      std::vector<cplx> got = fx, want = fx;
      restore_amplitude(got.data(), fx1.data(), nom, dt);
      for (int k = 0; k <= nom; ++k) straightforward(want[k], fx1[k], dt);
      EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(cplx)), 0)
          << "dt " << dt << ", nom " << nom;
    }
  }
}

// A target spectrum of nfast = 16 samples and an envelope for the shaping tests.
struct Shaping {
  static constexpr int nfast = 16;
  static constexpr double dt = 0.05;
  static constexpr double dur = nfast * dt;
  Fft fft{nfast};
  std::vector<cplx> fx = std::vector<cplx>(nfast), fx1 = std::vector<cplx>(nfast);
  std::vector<double> env = std::vector<double>(nfast);
  std::vector<double> xr = std::vector<double>(nfast);
  Shaping() {
    std::int32_t seed = 3;
    target_spectrum(shape, 2 * pi / dur, nfast / 2, 0.0, seed, fx.data(), fx1.data(), nullptr);
    for (int i = 0; i < nfast; ++i) env[static_cast<std::size_t>(i)] = std::sin(pi * i / nfast);
  }
};

TEST(ShapeSeries, WithoutIterationsTheFirstSynthesisTimesTheFullEnvelope) {
  Shaping s;
  // Reference: the classic transform of the completed target, real part over the duration.
  std::vector<cplx> reference = s.fx;
  for (int i = 1; i < Shaping::nfast / 2; ++i)
    reference[static_cast<std::size_t>(Shaping::nfast - i)] =
        std::conj(reference[static_cast<std::size_t>(i)]);
  dwvfast(Shaping::nfast, reference.data(), 1);
  const std::vector<double> never_used(Shaping::nfast, std::nan(""));
  shape_series(s.fft, s.fx.data(), s.fx1.data(), Shaping::dt, Shaping::dur, s.env.data(),
               never_used.data(), 0, s.xr.data());
  for (std::size_t i = 0; i < Shaping::nfast; ++i)
    EXPECT_EQ(s.xr[i], reference[i].real() / Shaping::dur * s.env[i]) << i;
}

TEST(ShapeSeries, LastShapingStartsFromTheTargetAmplitude) {
  // With a root envelope of ones the last multiplication changes nothing, so the series is the
  // synthesis of the restored spectrum: its analysis shows the target moduli.
  for (int niter : {1, 3}) {
    Shaping s;
    const std::vector<double> ones(Shaping::nfast, 1.0);
    shape_series(s.fft, s.fx.data(), s.fx1.data(), Shaping::dt, Shaping::dur, s.env.data(),
                 ones.data(), niter, s.xr.data());
    std::vector<cplx> spectrum(Shaping::nfast / 2 + 1);
    std::vector<cplx> work(Shaping::nfast);
    analyse_series(s.fft, s.xr.data(), Shaping::dt, work.data(), spectrum.data());
    double largest = 0;
    for (const cplx& z : s.fx1) largest = std::max(largest, std::abs(z));
    // Synthesis and analysis with the ten-digit pi are inverse to about 1e-9 (four stages of
    // 4.1e-10 rad each way); 1e-8 of the largest amplitude leaves a margin.
    EXPECT_NEAR(std::abs(spectrum[0]), 0.0, 1e-8 * largest);
    for (std::size_t k = 1; k < Shaping::nfast / 2; ++k)
      EXPECT_NEAR(std::abs(spectrum[k]), std::abs(s.fx1[k]), 1e-8 * largest) << niter << " " << k;
  }
}

TEST(ShapeSeries, AnEnvelopeOfZerosGivesAZeroSeriesNotNaN) {
  Shaping s;
  const std::vector<double> zeros(Shaping::nfast, 0.0);
  shape_series(s.fft, s.fx.data(), s.fx1.data(), Shaping::dt, Shaping::dur, zeros.data(),
               zeros.data(), 2, s.xr.data());
  for (double x : s.xr) EXPECT_EQ(x, 0.0);
}

TEST(AnalyseSeries, ConjugateOfTheAnalysisTimesDt) {
  // A cosine of bin 1 over 8 samples: the analysis gives 4 at bins 1 and 7, so bin 1 of the
  // stored spectrum is 4 dt whatever the conjugation; a sine tells the conjugation apart:
  // analysis -4i at bin 1, stored +4i dt.
  const Fft fft(8);
  std::vector<double> xr(8);
  for (int i = 0; i < 8; ++i) xr[static_cast<std::size_t>(i)] = std::sin(2 * pi * i / 8);
  std::vector<cplx> work(8), spectrum(5);
  analyse_series(fft, xr.data(), 0.25, work.data(), spectrum.data());
  // Ten-digit pi in the twiddles: 1e-8.
  EXPECT_NEAR(spectrum[1].real(), 0.0, 1e-8);
  EXPECT_NEAR(spectrum[1].imag(), 1.0, 1e-8);
  for (std::size_t k : {0u, 2u, 3u, 4u}) EXPECT_NEAR(std::abs(spectrum[k]), 0.0, 1e-8) << k;
}

}  // namespace
}  // namespace duvore
