#include "wave/dft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>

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

// The split transform gives the complex one's doubles to the bit, forward and backward, at
// every power of two up to 2^15, on random values with exact zeros of both signs, subnormals
// and values of very different sizes among them (the product's parts are the operands whose
// rounding would show a changed order), and with each instruction set the processor runs.
TEST(SplitFft, EqualsTheComplexTransformToTheBit) {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  std::uniform_int_distribution<int> pick(0, 9);
  auto value = [&]() {
    switch (pick(rng)) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2:
        return 1e-310 * normal(rng);
      case 3:
        return 1e12 * normal(rng);
      default:
        return normal(rng);
    }
  };
  const char* before = std::getenv("DUVORE_ISA");
  const std::string saved = before != nullptr ? before : "";
  for (const char* isa : {"", "avx2", "baseline"}) {
    SCOPED_TRACE(isa);
    ::setenv("DUVORE_ISA", isa, 1);
    for (int sign : {-1, 1})
      for (std::size_t n = 1; n <= (1u << 15); n *= 2) {
        SCOPED_TRACE(n);
        std::vector<cplx> x(n);
        for (cplx& v : x) v = {value(), value()};
        std::vector<double> re(n), im(n);
        for (std::size_t j = 0; j < n; ++j) re[j] = x[j].real(), im[j] = x[j].imag();
        Dft(n, sign).transform(x);
        SplitFft(n, sign).transform(re.data(), im.data());
        EXPECT_FALSE(has_nan(re.data(), im.data(), n));
        std::size_t differ = 0;
        for (std::size_t j = 0; j < n; ++j)
          differ += std::memcmp(&re[j], &reinterpret_cast<const double(&)[2]>(x[j])[0], 8) != 0 ||
                    std::memcmp(&im[j], &reinterpret_cast<const double(&)[2]>(x[j])[1], 8) != 0;
        EXPECT_EQ(differ, 0u);
      }
  }
  if (before != nullptr)
    ::setenv("DUVORE_ISA", saved.c_str(), 1);
  else
    ::unsetenv("DUVORE_ISA");
  std::vector<double> re(4, 1.0), im(4, 0.0);
  EXPECT_FALSE(has_nan(re.data(), im.data(), 4));
  im[3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(has_nan(re.data(), im.data(), 4));
  EXPECT_THROW(SplitFft(12, 1), std::invalid_argument);
  EXPECT_THROW(SplitFft(8, 0), std::invalid_argument);
}

}  // namespace
}  // namespace duvore::wave
