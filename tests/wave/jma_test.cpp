#include "wave/jma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "wave/intensity.h"
#include "wave/report.h"
#include "wave/waveform.h"

namespace duvore::wave {
namespace {

using cplx = std::complex<double>;
constexpr double pi = std::numbers::pi;

// Filter gains worked by hand (six digits), f in Hz:
//   f = 1:    period effect 1; X^2 = 0.01, polynomial 1 + 0.00694 + 0.0000241 + 0.0000000557
//             = 1.0069642, high cut 0.996536; low cut sqrt(1 - e^-8) = sqrt(0.99966454)
//             = 0.999832; product 0.996369.
//   f = 0.25: period effect 2; X^2 = 0.000625, polynomial 1.0004338, high cut 0.999783; low
//             cut sqrt(1 - e^-0.125) = sqrt(1 - 0.882497) = 0.342787; product 0.685426.
//   f = 2.5:  period effect 0.632456; X^2 = 0.0625, polynomial 1 + 0.043375 + 0.00094141 +
//             0.0000136 + 0.00000015 = 1.0443302, high cut 0.978546; low cut 1 (e^-125);
//             product 0.618887.
struct HandGain {
  double f, gain;
};
constexpr HandGain hand_gains[] = {{1.0, 0.996369}, {0.25, 0.685426}, {2.5, 0.618887}};

TEST(JmaFilter, GainsWorkedByHand) {
  for (const HandGain& h : hand_gains) EXPECT_NEAR(jma_filter_gain(h.f), h.gain, 1e-6) << h.f;
  EXPECT_EQ(jma_filter_gain(0), 0.0);
}

// A long sinusoid A sin(2 pi f t) split over x and y as 0.6 and 0.8 of it (so the vector sum is
// A |sin|), with nothing on z: after the filter its magnitude peaks at A * gain(f), and the
// level exceeded for 0.3 s of a 40 s record lies just below that peak: continuously at
// cos(pi/2 * 0.3/40) = 1 - 7e-5 of it; on the samples (dt = 0.01 s; at these frequencies the
// crests fall on samples) the 30th largest is at worst (0.25 Hz: 20 crests) a sample 0.01 s off a
// crest,
// cos(2 pi 0.25 0.01) = 1 - 1.2e-4. So I = 2 log10(100 A gain) + 0.94 (A in m/s^2) to within
// 2 * 1.2e-4 / ln(10) = 1.1e-4, plus the hand gains' six digits (1e-6): 2e-4. The amplitudes
// give intensities near 5 and 3, where a wrong gain, unit or vector sum errs by 0.1 or more.
TEST(JmaIntensity, LongSinusoidGivesTheHandComputedIntensity) {
  const double period = 40;
  const int nom = 2000;  // dt = 0.01 s, 4000 samples
  for (const HandGain& h : hand_gains) {
    for (double amplitude : {1.2, 0.12}) {
      SCOPED_TRACE(::testing::Message() << "f " << h.f << ", A " << amplitude);
      ResultSpectra r;
      r.dom = 2 * pi / period;
      r.nom = nom;
      r.nob = 1;
      r.spectra.resize(1);
      const int bin = static_cast<int>(std::lround(h.f * period));
      for (int k = 1; k <= nom; ++k) {
        // A sin(w t) has the coefficient -i A T / 2 at its bin.
        const cplx s = k == bin ? cplx(0, -amplitude * period / 2) : cplx{};
        r.spectra[0].push_back({0.6 * s, 0.8 * s, cplx{}});
      }
      const Motion m = point_motion(r, 0, SignConvention::minus_iwt);
      const PointMeasures pm = measure_point(m, {1.0}, 0.05);
      const double want = 2 * std::log10(100 * amplitude * h.gain) + 0.94;
      EXPECT_NEAR(pm.jma_computed, want, 2e-4);
    }
  }
}

// The level on samples: m = ceil(0.3 / dt) largest magnitudes, the m-th of them.
TEST(JmaLevel, TheMthLargestMagnitude) {
  std::vector<double> x(100, 0.0), y(100, 0.0), z(100, 0.0);
  for (int j = 0; j < 40; ++j) x[j] = 40 - j;  // magnitudes 40, 39, ..., 1
  z[50] = 100;                                 // adds one sample above all others
  EXPECT_EQ(jma_level(x, y, z, 0.01), 12.0);   // 30 samples: 100, 40, ..., 12
  EXPECT_EQ(jma_level(x, y, z, 0.1), 39.0);    // 3 samples: 100, 40, 39
  EXPECT_EQ(jma_level(x, y, z, 0.02), 27.0);   // 15 samples
  y[0] = 30;                                   // |(40, 30, 0)| = 50
  EXPECT_EQ(jma_level(x, y, z, 0.15), 50.0);   // 2 samples: 100, 50
}

// Rounded to two decimals, then cut to one: the cases at each edge of both steps, and the
// classes at their boundaries.
TEST(JmaIntensity, RoundingAndClasses) {
  struct Row {
    double computed, reported;
    const char* cls;
  };
  const Row rows[] = {
      {4.449, 4.4, "4"},   {4.4449, 4.4, "4"}, {4.4951, 4.5, "5-"}, {4.494, 4.4, "4"},
      {4.9951, 5.0, "5+"}, {4.994, 4.9, "5-"}, {0.4949, 0.4, "0"},  {0.4951, 0.5, "1"},
      {-0.55, -0.6, "0"},  {-0.04, -0.1, "0"}, {-0.004, 0.0, "0"},  {5.5, 5.5, "6-"},
      {6.0, 6.0, "6+"},    {6.499, 6.5, "7"},  {6.494, 6.4, "6+"},  {7.2, 7.2, "7"},
      {2.5, 2.5, "3"},     {1.449, 1.4, "1"},  {3.5, 3.5, "4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.computed);
    EXPECT_DOUBLE_EQ(jma_reported(r.computed), r.reported);
    EXPECT_EQ(jma_class(jma_reported(r.computed)), r.cls);
  }
  // I = 2 log10(a) + 0.94: a = 100 cm/s^2 gives 4.94.
  EXPECT_NEAR(jma_intensity(100), 4.94, 1e-15);
  EXPECT_TRUE(std::isinf(jma_intensity(0)));
}

// Regression: motion that underflows to a level of 0 wrote "-Infinity" intensities into
// intensity.csv with status 0; the fields are empty now, the level 0 and the class "0".
TEST(JmaIntensity, ZeroMotionLeavesTheIntensityFieldsEmpty) {
  PointMeasures p;
  p.jma_level = 0;
  p.jma_computed = jma_intensity(p.jma_level);
  p.jma_reported = jma_reported(p.jma_computed);
  p.jma_class = jma_class(p.jma_reported);
  std::string table;
  append_measures_csv(table, {}, {p}, unit_scale(Units::m));
  EXPECT_NE(table.find("\n1,JMA,,,,0.0000000E+00,,,0\n"), std::string::npos) << table;
  EXPECT_EQ(table.find("Inf"), std::string::npos) << table;
  std::string number;
  append_number(number, std::nan(""));
  EXPECT_EQ(number, "");
}

}  // namespace
}  // namespace duvore::wave
