// The transform of the source functions against its definition
//   a_out(m) = sum over j of a_in(j) exp(+i ind 2 pai j m / n),  pai = 3.141592654,
// and against the classic per-butterfly form it replaces.
#include "source/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace duvore {
namespace {

using C = std::complex<double>;
constexpr double pai = 3.141592654;

std::vector<C> random_data(int n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<C> a(static_cast<std::size_t>(n));
  for (C& z : a) z = {uniform(engine), uniform(engine)};
  return a;
}

double norm(const std::vector<C>& a) {
  double s = 0;
  for (const C& z : a) s += std::norm(z);
  return std::sqrt(s);
}

TEST(Fft, LengthOneLeavesTheDataUnchanged) {
  for (int ind : {1, -1}) {
    C a[1] = {{0.3, -0.7}};
    Fft(1).transform(a, ind);
    EXPECT_EQ(a[0], C(0.3, -0.7));
  }
}

TEST(Fft, LengthTwoIsSumAndDifferenceForEitherSign) {
  for (int ind : {1, -1}) {
    C a[2] = {{1.5, 2.0}, {0.25, -1.0}};
    Fft(2).transform(a, ind);
    EXPECT_EQ(a[0], C(1.75, 1.0));
    EXPECT_EQ(a[1], C(1.25, 3.0));
  }
}

TEST(Fft, ImpulseAtTheFirstElementGivesAllOnes) {
  for (int ind : {1, -1}) {
    std::vector<C> a(16);
    a[0] = 1.0;
    Fft(16).transform(a.data(), ind);
    for (const C& z : a) EXPECT_EQ(z, C(1.0, 0.0));
  }
}

TEST(Fft, AllOnesGiveNAtZeroFrequencyOnly) {
  for (int ind : {1, -1}) {
    std::vector<C> a(32, C(1.0, 0.0));
    Fft(32).transform(a.data(), ind);
    EXPECT_EQ(a[0], C(32.0, 0.0));
    // The ones cancel in exact pairs: every other element is exactly zero.
    for (std::size_t m = 1; m < a.size(); ++m) EXPECT_EQ(a[m], C(0.0, 0.0)) << m;
  }
}

TEST(Fft, ImpulseAtTheSecondElementFollowsTheSignOfTheExponent) {
  const int n = 64;
  for (int ind : {1, -1}) {
    std::vector<C> a(n);
    a[1] = 1.0;
    Fft(n).transform(a.data(), ind);
    for (int m = 0; m < n; ++m) {
      const double phi = ind * 2.0 * std::numbers::pi * m / n;
      // Output m turns by pai times a sum of twiddle fractions k / kmax below 2, plus exact
      // half-turns: at most 2 |pai - pi| = 8.2e-10 rad from the exact phase.
      EXPECT_NEAR(a[static_cast<std::size_t>(m)].real(), std::cos(phi), 1e-9) << m;
      EXPECT_NEAR(a[static_cast<std::size_t>(m)].imag(), std::sin(phi), 1e-9) << m;
    }
  }
}

TEST(Fft, ForwardThenBackwardGivesNTimesTheInput) {
  const int n = 1024;
  const std::vector<C> input = random_data(n, 1);
  std::vector<C> a = input;
  const Fft fft(n);
  fft.transform(a.data(), 1);
  fft.transform(a.data(), -1);
  std::vector<C> error(a.size());
  for (std::size_t m = 0; m < a.size(); ++m) error[m] = a[m] - static_cast<double>(n) * input[m];
  // The ten-digit pi does not spoil the round trip: every twiddle has unit modulus whatever
  // the angle and the backward twiddles are the exact conjugates of the forward ones, so only
  // rounding remains, a few ulps per stage over 2 x 10 stages (measured 4e-16).
  EXPECT_LT(norm(error) / (n * norm(input)), 1e-14);
}

TEST(Fft, AgreesWithTheDirectSumWrittenWithTheSamePi) {
  const int n = 128;
  for (int ind : {1, -1}) {
    const std::vector<C> input = random_data(n, 2);
    std::vector<C> a = input;
    Fft(n).transform(a.data(), ind);
    std::vector<C> error(a.size());
    for (int m = 0; m < n; ++m) {
      std::complex<long double> sum = 0;
      for (int j = 0; j < n; ++j) {
        // j m reduced modulo n, as the butterflies never turn by more than a full circle.
        const long double phi = ind * 2.0L * pai * ((j * m) % n) / n;
        sum += std::complex<long double>(input[static_cast<std::size_t>(j)]) *
               std::complex<long double>(std::cos(phi), std::sin(phi));
      }
      error[static_cast<std::size_t>(m)] = a[static_cast<std::size_t>(m)] - C(sum);
    }
    // The butterflies take their half-turns as an exact -1 while the direct sum turns by pai:
    // a phase difference of up to 7 stages x 4.1e-10 rad, so 1e-8 of the norm; a wrong twiddle
    // or ordering gives errors of order 1.
    EXPECT_LT(norm(error) / (std::sqrt(n) * norm(input)), 1e-8) << ind;
  }
}

// The inputs of the bit-for-bit comparison: random complex data with a signed zero in front;
// real data, as the analysis transforms get them (every imaginary part +0); and data in which
// every other element is a zero of either sign, so that products and sums of zeros occur in
// every stage.
std::vector<C> bit_test_data(int n, int kind) {
  std::vector<C> a = random_data(n, static_cast<unsigned>(n + kind));
  if (kind == 0) a[0] = C(0.0, -0.0);
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (kind == 1) a[j] = C(a[j].real(), 0.0);
    if (kind == 2 && j % 2 == 1) a[j] = C(j % 4 == 1 ? -0.0 : 0.0, j % 8 < 4 ? 0.0 : -0.0);
  }
  return a;
}

TEST(Fft, EveryKernelIsBitForBitTheClassicForm) {
  // Same twiddle arguments, same cos and sin, same products and sums per butterfly, whether one,
  // two or four butterflies go at a time: nothing may differ, down to the signs of zeros.
  for (FftKernel kernel : {FftKernel::scalar, FftKernel::sse2, FftKernel::avx2}) {
    if (!fft_kernel_available(kernel)) {
      std::printf("note: the %s kernel does not run here and is not checked\n",
                  fft_kernel_name(kernel));
      continue;
    }
    for (int n = 1; n <= 8192; n *= 2) {
      const Fft fft(n, kernel);
      ASSERT_EQ(fft.kernel(), kernel);
      for (int ind : {1, -1}) {
        for (int kind = 0; kind < 3; ++kind) {
          std::vector<C> a = bit_test_data(n, kind);
          std::vector<C> b = a;
          fft.transform(a.data(), ind);
          dwvfast(n, b.data(), ind);
          EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(C)), 0)
              << fft_kernel_name(kernel) << " " << n << " " << ind << " " << kind;
        }
      }
    }
  }
}

TEST(Fft, RunsTheWidestKernelUnlessToldToKeepToTheBaseline) {
  const FftKernel widest = fft_kernel_available(FftKernel::avx2)   ? FftKernel::avx2
                           : fft_kernel_available(FftKernel::sse2) ? FftKernel::sse2
                                                                   : FftKernel::scalar;
  // Whatever DUVORE_ISA the tests run with, it is set here and restored afterwards.
  const char* before = std::getenv("DUVORE_ISA");
  const std::string saved = before != nullptr ? before : "";
  ASSERT_EQ(::unsetenv("DUVORE_ISA"), 0);
  const FftKernel unlimited = Fft(64).kernel();
  ASSERT_EQ(::setenv("DUVORE_ISA", "avx2", 1), 0);
  const FftKernel avx2 = Fft(64).kernel();
  ASSERT_EQ(::setenv("DUVORE_ISA", "baseline", 1), 0);
  const FftKernel baseline = Fft(64).kernel();
  if (before != nullptr)
    ::setenv("DUVORE_ISA", saved.c_str(), 1);
  else
    ::unsetenv("DUVORE_ISA");
  EXPECT_EQ(unlimited, widest);
  EXPECT_EQ(avx2, widest);
  EXPECT_EQ(baseline, fft_kernel_available(FftKernel::sse2) ? FftKernel::sse2 : FftKernel::scalar);
  for (FftKernel kernel : {FftKernel::sse2, FftKernel::avx2}) {
    if (!fft_kernel_available(kernel)) {
      EXPECT_THROW(Fft(64, kernel), std::invalid_argument) << fft_kernel_name(kernel);
    }
  }
}

TEST(Fft, RejectsLengthsThatAreNotPowersOfTwo) {
  for (int n : {0, -4, 3, 6, 12, 8211}) {
    EXPECT_THROW(Fft{n}, std::invalid_argument) << n;
    std::vector<C> a(16, C(1.0, 2.0));
    EXPECT_THROW(dwvfast(n, a.data(), 1), std::invalid_argument) << n;
    EXPECT_EQ(a, std::vector<C>(16, C(1.0, 2.0))) << "touched the data of a rejected length";
  }
}

TEST(Fft, RejectsADirectionOtherThanPlusOrMinusOne) {
  std::vector<C> a(8);
  EXPECT_THROW(Fft(8).transform(a.data(), 0), std::invalid_argument);
  EXPECT_THROW(Fft(8).transform(a.data(), 2), std::invalid_argument);
}

}  // namespace
}  // namespace duvore
