#include "wave/dft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace duvore::wave {
namespace {

using cplx = std::complex<double>;

// The definition summed term by term in long double, with angles reduced exactly in integers.
std::vector<cplx> brute_force(const std::vector<cplx>& x, int sign) {
  const long n = static_cast<long>(x.size());
  std::vector<cplx> y(n);
  for (long m = 0; m < n; ++m) {
    long double re = 0, im = 0;
    for (long j = 0; j < n; ++j) {
      long double angle = sign * 2 * std::numbers::pi_v<long double> * ((j * m) % n) / n;
      re += x[j].real() * std::cos(angle) - x[j].imag() * std::sin(angle);
      im += x[j].real() * std::sin(angle) + x[j].imag() * std::cos(angle);
    }
    y[m] = cplx(static_cast<double>(re), static_cast<double>(im));
  }
  return y;
}

// Powers of two take the radix-2 path, every other length the chirp path; 1 and 2 are the
// degenerate ends, primes and odd lengths the cases a radix-2-only transform would reject.
TEST(Dft, MatchesTheDefinitionForAnyLength) {
  for (int n : {1, 2, 3, 5, 6, 8, 12, 64, 97, 100, 300, 1024, 1030}) {
    for (int sign : {+1, -1}) {
      SCOPED_TRACE(::testing::Message() << "n = " << n << ", sign = " << sign);
      std::vector<cplx> x(n);
      for (int j = 0; j < n; ++j) x[j] = cplx(std::sin(1.3 * j + 0.2), std::cos(0.7 * j * j + 1.0));
      const std::vector<cplx> got = dft(x, sign);
      const std::vector<cplx> want = brute_force(x, sign);
      ASSERT_EQ(got.size(), want.size());
      // Entries are O(sqrt(n)); round-off of either path stays below 1e-13 * n at these sizes.
      double err = 0;
      for (int m = 0; m < n; ++m) err = std::max(err, std::abs(got[m] - want[m]));
      EXPECT_LT(err, 1e-13 * n);
    }
  }
}

TEST(Dft, EmptyInputAndBadSign) {
  EXPECT_TRUE(dft({}, 1).empty());
  std::vector<cplx> x(4);
  EXPECT_THROW(dft(x, 0), std::invalid_argument);
}

}  // namespace
}  // namespace duvore::wave
