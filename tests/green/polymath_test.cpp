#include "green/polymath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace duvore {
namespace {

// A fixed, well-spread sequence of arguments in [lo, hi] (a Weyl sequence), the same on every
// run.
double spread(int i, double lo, double hi) {
  const double golden = 0.6180339887498949;
  const double u = i * golden - std::floor(i * golden);
  return lo + (hi - lo) * u;
}

// Within 4 ulps of the library's exp (itself within an ulp) over the whole range and at its
// ends: the Taylor remainder is below 5e-18, the rest is the rounding of 14 Horner steps
// whose terms shrink fast, and of the reduction, which is exact in its first product.
TEST(Polymath, ExpWithinFourUlpsOverItsRange) {
  const double limit = polymath::exp_limit;
  for (int i = 0; i < 200000; ++i) {
    const double x = spread(i, -limit, limit);
    const double expected = std::exp(x);
    EXPECT_LE(std::abs(polymath::exp(x) - expected), 4 * 2.2e-16 * expected) << x;
  }
  for (double x : {-limit, -1.0, -1e-300, 0.0, 1e-300, 0.34657359027997264, 1.0, limit}) {
    EXPECT_LE(std::abs(polymath::exp(x) - std::exp(x)), 4 * 2.2e-16 * std::exp(x)) << x;
  }
  EXPECT_EQ(polymath::exp(0.0), 1.0);
}

// sin and cos within 4e-16 absolute of the library's: the reduced argument carries the error of
// one rounding (the parts of pi/2 cover it to 100 bits, and k pi/2 is exact in the first two
// parts up to cis_limit), the series a few ulps of numbers below 1. The quadrants are checked
// on both sides of every multiple of pi/2 in the first turns and far out.
TEST(Polymath, SinCosWithinAFewUlpsOverItsRange) {
  const auto check = [](double y, double tolerance) {
    double s, c;
    polymath::sincos(y, s, c);
    EXPECT_LE(std::abs(s - std::sin(y)), tolerance) << y;
    EXPECT_LE(std::abs(c - std::cos(y)), tolerance) << y;
  };
  for (int i = 0; i < 200000; ++i) check(spread(i, -10, 10), 4e-16);
  for (int i = 0; i < 200000; ++i) check(spread(i, -2e4, 2e4), 4e-16);
  // Far out an ulp of y is itself 7e-9 for y near 2^26, but both functions take y as exact.
  for (int i = 0; i < 200000; ++i)
    check(spread(i, -polymath::cis_limit, polymath::cis_limit), 4e-16);
  const double half_pi = 1.5707963267948966;
  for (int k = -8; k <= 8; ++k) {
    for (double offset : {-0.3, -1e-9, 0.0, 1e-9, 0.3, 0.78}) check(k * half_pi + offset, 4e-16);
  }
  double s, c;
  polymath::sincos(0.0, s, c);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(c, 1.0);
}

}  // namespace
}  // namespace duvore
