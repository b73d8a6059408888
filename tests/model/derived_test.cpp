// The constants and derived quantities that every stage shares.
#include "model/derived.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace duvore
