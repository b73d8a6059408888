// The constants and derived quantities that every stage shares.
#include "model/derived.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "model/constants.h"

namespace duvore {
namespace {

// The stages once formed pi as 4 atan(1) and 2 pi as 8 atan(1) where they needed it; the named
// constants must be those very doubles, or printed digits would move.
TEST(Constants, AreTheValuesTheFormulasGave) {
  EXPECT_EQ(constants::pi, 4 * std::atan(1.0));
  EXPECT_EQ(constants::two_pi, 8 * std::atan(1.0));
  EXPECT_EQ(constants::radians(90.0), 90.0 * (8 * std::atan(1.0)) / 360);
  EXPECT_NE(constants::fft_pi, constants::pi);  // the ten digits of the transform, on purpose
  // The response spectra's RotD directions were k pi / 180; 2 k pi / 360 is the same double
  // (doubling is exact, and both quotients round the same real number).
  for (int k = 0; k < 360; ++k) EXPECT_EQ(constants::radians(k), k * std::numbers::pi / 180) << k;
  EXPECT_EQ(constants::degrees(0.5), 0.5 * 180 / std::numbers::pi);
}

Model two_subfaults() {
  Model m;
  m.strc.dens = 2.7;
  m.strc.vs = 3500;
  m.iflt = {2, 2, 1, 0, 0, 3, 1};  // nf, nl, nw, ncf, nff, nd, nef
  m.flt.resize(2);
  m.flt.sublength = 1234.5;
  m.flt.subwidth = 987.25;
  m.flt.slip = {0.7, 1.3};
  return m;
}

// The two orders of the small event's moment agree to rounding and are each the order their
// file prints.
TEST(Derived, ElementMomentsInTheirTwoOrders) {
  const Model m = two_subfaults();
  const double mu = 2.7 * 3500 * 3500;
  EXPECT_EQ(rigidity(m.strc), mu);
  EXPECT_EQ(element_moment(m, 1), mu * (1.3 / 3) * 1234.5 * 987.25 * 1e10);
  EXPECT_EQ(element_moment_of_check_file(m, 1), mu * 1.3 * 1234.5 * 987.25 / 3 * 1e10);
  EXPECT_NEAR(element_moment(m, 1), element_moment_of_check_file(m, 1),
              1e-15 * element_moment(m, 1));
  EXPECT_EQ(element_potency(m, 0), ((0.7 * 1234.5) * 987.25) / 3);
  // Mw 6 is 10^25.1 dyne-cm (Hanks and Kanamori, 1979).
  EXPECT_NEAR(moment_magnitude(std::pow(10.0, 25.1)), 6.0, 1e-12);
}

TEST(Derived, SeparationFromAPointToASubfault) {
  Model m = two_subfaults();
  m.flt.xs = {3000, 0};
  m.flt.ys = {4000, 0};
  m.flt.zs = {12000, 0};
  const Separation s = separation(m.flt, 0, {0, 0, 0});
  EXPECT_EQ(s.rr, 13000);  // the 3-4-12-13 box
  EXPECT_EQ(s.rz, 12000);
  EXPECT_EQ(hypocentral_distance({0, 0, 0}, {3000, 4000, 12000}), 13000);
}

// A point within the tolerance of a centre is at it: 0.1 m covers a centre copied from the
// listing's one decimal; a ten-thousandth of the smaller side takes over for large sub-faults.
TEST(Derived, PointsWithinTheToleranceOfACentreAreAtIt) {
  Model m = two_subfaults();
  m.flt.xs = {1000, 5000};
  m.flt.ys = {-1.148e-13, 0};
  m.flt.zs = {15125, 0};
  EXPECT_EQ(centre_tolerance(m.flt), 0.1);  // 1e-4 * 987.25 is less
  const struct {
    Point p;
    int is;
    bool at;
  } cases[] = {
      {{1000, 0, 15125}, 0, true},           // the printed centre of a vertical fault
      {{1000.05, 0.05, 15124.95}, 0, true},  // the listing's rounding in every coordinate
      {{1000, 0.1001, 15125}, 0, false},     // just beyond
      {{1000, 0, 15125}, 1, false},          // another sub-fault's centre
      {{1e300, 0, 0}, 0, false},             // not finite: the checks say so on their own
  };
  for (const auto& c : cases)
    EXPECT_EQ(at_subfault_centre(m.flt, c.is, c.p), c.at) << c.p.x << " " << c.p.y << " " << c.p.z;
  m.flt.sublength = 3750;
  m.flt.subwidth = 3750;
  EXPECT_EQ(centre_tolerance(m.flt), 0.375);
  EXPECT_TRUE(at_subfault_centre(m.flt, 0, {1000.3, 0, 15125}));
}

// The least peak acceleration is the root mean square of the real record whose Fourier
// coefficients the spectra are, summed here sample by sample over one period (2 nom samples:
// the discrete form of Parseval's theorem holds exactly on them, so they agree to rounding,
// 1e-12), and the record's peak is not below it.
TEST(Derived, LeastPeakAccelerationIsTheRootMeanSquareOfTheRecord) {
  const int nom = 16;
  Freq freq;
  freq.dom = 0.3;
  freq.iom1 = 1;
  freq.nom = nom;
  Spectra a;
  a.allocate_spectra(nom, 2);
  for (int k = 1; k <= nom; ++k) {
    // Point 1 in x, z quiet; the Nyquist coefficient of a real record is real.
    const double im = k == nom ? 0.0 : std::cos(1.3 * k);
    a.gx(k, 1, 0) = cplx(std::sin(0.7 * k) * 40, im * 25);
    a.gy(k, 1, 0) = cplx(k == 3 ? 1.0 : 0.0, 0);
  }
  const double period = constants::two_pi / freq.dom;
  const int n = 2 * nom;
  double sum = 0, peak = 0;
  for (int j = 0; j < n; ++j) {
    const double t = period * j / n;
    double v = 0;
    for (int k = 1; k <= nom; ++k) {
      const cplx e = a.gx(k, 1, 0) * std::exp(cplx(0, k * freq.dom * t));
      v += (k == nom ? 1.0 : 2.0) * e.real() / period;
    }
    sum += v * v;
    peak = std::max(peak, std::abs(v));
  }
  const double rms = std::sqrt(sum / n);
  const double least = least_peak_acceleration(freq, a, 1);
  EXPECT_NEAR(least, rms, 1e-12 * rms);
  EXPECT_LE(least, peak);
  EXPECT_EQ(least_peak_acceleration(freq, a, 0), 0);
  // A spectrum that is not finite gives a least peak that is not finite, and one near the top
  // of the range of a double still a finite one.
  a.gz(5, 0, 0) = cplx(1e300, 1e300);
  EXPECT_TRUE(std::isfinite(least_peak_acceleration(freq, a, 0)));
  a.gz(6, 0, 0) = cplx(std::numeric_limits<double>::infinity(), 0);
  EXPECT_FALSE(std::isfinite(least_peak_acceleration(freq, a, 0)));
}

}  // namespace
}  // namespace duvore
