// The Boore window and the Sato envelope against their closed forms and stated shapes.
#include "source/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "model/model.h"

namespace duvore {
namespace {

constexpr double dt = 0.01;

std::size_t sample_at(double t) { return static_cast<std::size_t>(std::lround(t / dt)); }

TEST(BooreWindow, OneHertzShape) {
  const BooreWindow w = boore_window(1.0, dt, 512, 3);
  EXPECT_EQ(w.tdu, 1.0);
  EXPECT_EQ(w.tw, 2.0);
  EXPECT_NEAR(w.c, 3.13275, 1e-12);
  EXPECT_EQ(w.bov[0], 0.0);
  // a t^b e^(-c t) peaks at t = b / c = 0.2 tw = 0.4 s with (13.591409145 / (5 e))^b: 1 to the
  // accuracy of the ten-digit 5e, hence 1e-9.
  std::size_t peak = 0;
  for (std::size_t i = 0; i < w.bov.size(); ++i)
    if (w.bov[i] > w.bov[peak]) peak = i;
  EXPECT_EQ(peak, sample_at(0.4));
  EXPECT_NEAR(w.bov[peak], 1.0, 1e-9);
  // The taper starts after 2 s: at 2.5 s the decaying window times cos(pi / 4).
  const double t = 250 * dt;
  const double untapered =
      std::pow(13.591409145 / 2.0, 1.2531) * std::pow(t, 1.2531) * std::exp(-3.13275 * t);
  EXPECT_NEAR(w.bov[sample_at(2.5)], untapered * std::sqrt(0.5), 1e-12);
  EXPECT_GT(w.bov[sample_at(2.0)], 0.0);
  for (std::size_t i = sample_at(3.0) + 1; i < w.bov.size(); ++i) EXPECT_EQ(w.bov[i], 0.0) << i;
}

// M = 7 at 10 km: Tb = 10^0.491 = 3.0974 s, Tc - Tb = 10^1.095 = 12.445 s, Td - Tc = 10^0.438
// = 2.7416 s, so Tc = 15.542 s, Td = 18.284 s, 1.5 Td = 27.43 s.
TEST(SatoEnvelope, MagnitudeSevenAtTenKilometres) {
  const SatoEnvelope e = sato_envelope(7.0, 10.0, dt, 4096, 2);
  EXPECT_NEAR(e.ttb, 3.0974, 1e-4);
  EXPECT_NEAR(e.tctb, 12.445, 1e-3);
  EXPECT_NEAR(e.tdtc, 2.7416, 1e-4);
  EXPECT_EQ(e.sato[0], 0.0);
  // The parabolic rise, exact at 1 s: (1 / Tb)^2.
  EXPECT_NEAR(e.sato[sample_at(1.0)], 1.0 / (3.0974 * 3.0974), 1e-4);
  for (std::size_t i = sample_at(3.1); i <= sample_at(15.54); ++i)
    ASSERT_EQ(e.sato[i], 1.0) << "plateau at " << i * dt;
  // 10^(-(t - Tc)/(Td - Tc)) falls by ln(10) / 2.7416 = 0.84 per second, about 0.0042 within
  // half a sample of Td.
  EXPECT_NEAR(e.sato[sample_at(e.ttd)], 0.1, 0.005);
  EXPECT_GT(e.sato[sample_at(27.4)], 0.0);
  for (std::size_t i = sample_at(27.44); i < e.sato.size(); ++i) ASSERT_EQ(e.sato[i], 0.0) << i;
}

TEST(SatoEnvelope, ZeroDistanceEndsTheEnvelopeAtTc) {
  const SatoEnvelope e = sato_envelope(7.0, 0.0, dt, 4096, 1);
  EXPECT_EQ(e.tdtc, 0.0);
  EXPECT_EQ(e.ttd, e.ttc);
  EXPECT_EQ(e.sato[sample_at(15.5)], 1.0);
  for (std::size_t i = sample_at(15.55); i < e.sato.size(); ++i) ASSERT_EQ(e.sato[i], 0.0) << i;
}

// The root forms of both envelopes: zero for niter = 0, the envelope itself for niter = 1
// (with the 1e-10 floor), its square root for niter = 2.
TEST(Envelopes, RootForms) {
  struct Pair {
    std::vector<double> full, root;
  };
  const auto boore = [](int niter) {
    const BooreWindow w = boore_window(4.0, dt, 256, niter);
    return Pair{w.bov, w.bovn};
  };
  const auto sato = [](int niter) {
    const SatoEnvelope e = sato_envelope(3.0, 5.0, dt, 256, niter);
    return Pair{e.sato, e.saton};
  };
  for (const auto& envelope : {std::function<Pair(int)>(boore), std::function<Pair(int)>(sato)}) {
    const Pair none = envelope(0);
    for (double r : none.root) EXPECT_EQ(r, 0.0);
    const Pair one = envelope(1);
    for (std::size_t i = 0; i < one.full.size(); ++i)
      EXPECT_EQ(one.root[i], one.full[i] < 1e-10 ? 0.0 : one.full[i]) << i;
    const Pair two = envelope(2);
    for (std::size_t i = 0; i < two.full.size(); ++i) {
      // pow(x, 0.5) and sqrt(x) are both within an ulp of the root of x <= 1.
      const double root = std::sqrt(two.full[i]);
      EXPECT_NEAR(two.root[i], root < 1e-10 ? 0.0 : root, 1e-15) << i;
    }
  }
}

TEST(BooreWindow, RootFormDropsValuesBelowTheFloor) {
  // At 3 / fc = 0.75 s the taper is cos(pi / 2) = 6e-17 of the window: positive, below 1e-10.
  const BooreWindow w = boore_window(4.0, dt, 256, 1);
  EXPECT_GT(w.bov[75], 0.0);
  EXPECT_LT(w.bov[75], 1e-10);
  EXPECT_EQ(w.bovn[75], 0.0);
  EXPECT_EQ(w.bovn[74], w.bov[74]);
}

TEST(SatoSource, OneSubFaultUsesTheFirstObservationPointAndSeveralTheRepresentativeValues) {
  Model m;
  m.iflt.nf = 1;
  m.smjmw = {6.5, 6.0, 5.0, 20000.0};
  m.hypo = {1000.0, 2000.0, 3000.0};
  m.obs.resize(2);
  m.obs.xob = {4000.0, 0.0};
  m.obs.yob = {6000.0, 0.0};
  m.obs.zob = {15000.0, 0.0};
  const SatoSource single = sato_source(m, m.smjmw.smj, m.point(0));
  EXPECT_EQ(single.magnitude, 6.5);
  EXPECT_EQ(single.xxdis, 13.0);  // the 3-4-12 triangle: sqrt(9 + 16 + 144) km
  m.iflt.nf = 4;
  const SatoSource several = sato_source(m, m.smjmw.smj, m.point(0));
  EXPECT_EQ(several.magnitude, 5.0);
  EXPECT_EQ(several.xxdis, 20.0);
}

}  // namespace
}  // namespace duvore

namespace duvore {
namespace {

TEST(BooreWindow, TaperEndingBelowZeroByRoundingHasARootOfZero) {
  // Found by fuzzing: fc = 30 Hz sampled at 0.1 s puts the one sample of the closing taper at
  // its very end, where the quarter-cosine of a rounded argument is about -1e-17; the
  // fractional power of that negative value was NaN and spread through every iteration.
  const BooreWindow w = boore_window(30.0, 0.1, 64, 5);
  EXPECT_LT(w.bov[1], 0.0);  // the case itself: the sample at t = 0.1 s rounds below zero
  for (std::size_t i = 0; i < w.bov.size(); ++i) {
    EXPECT_TRUE(std::isfinite(w.bovn[i])) << i;
    if (w.bov[i] <= 0) {
      EXPECT_EQ(w.bovn[i], 0.0) << i;
    }
  }
}

}  // namespace
}  // namespace duvore
