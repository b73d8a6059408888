#include "source/fft.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace duvore {

namespace {

// Pi to ten digits, as the transform of the source functions has always used it.
constexpr double pai = 3.141592654;

bool is_power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

void require_power_of_two(int n) {
  if (!is_power_of_two(n))
    throw std::invalid_argument("FFT length " + std::to_string(n) + " is not a power of two");
}

// Complex product written out as (ar br - ai bi, ar bi + ai br): the order of the run-time
// library, and no detour through the NaN-recovering library multiply.
inline std::complex<double> times(std::complex<double> a, std::complex<double> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The bit-reversal counter of the classic routine, with 1-based i and j. It visits the same
// pairs in the same order whatever produces the twiddles, so both forms share it.
template <typename Swap>
void bit_reversal(int n, Swap swap) {
  int j = 1;
  for (int i = 1; i <= n; ++i) {
    if (i < j) swap(i - 1, j - 1);
    int m = n / 2;
    while (j > m) {
      j -= m;
      m /= 2;
      if (m <= 1) break;
    }
    j += m;
  }
}

}  // namespace

Fft::Fft(int n) : n_(n) {
  require_power_of_two(n);
  // Stage kmax (1, 2, 4, ... n/2) keeps its kmax twiddles at offset kmax - 1. Each is formed
  // from the argument pai * (k - 1) / kmax of the classic routine for ind = +1; for ind = -1
  // that argument only changes sign, and cos and sin are exactly even and odd, so the
  // conjugate is bit for bit the classic twiddle.
  twiddle_.resize(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
  for (int kmax = 1; kmax < n; kmax *= 2) {
    for (int k = 1; k <= kmax; ++k) {
      const double phi = pai * static_cast<double>(k - 1) / kmax;
      twiddle_[static_cast<std::size_t>(kmax - 1 + k - 1)] = {std::cos(phi), std::sin(phi)};
    }
  }
  bit_reversal(n, [this](int i, int j) { swaps_.emplace_back(i, j); });
}

namespace {

// The butterflies of one direction. For ind = -1 the twiddle is (cos, 0 - sin): the negation
// written as a subtraction from +0 keeps the classic +0 of the k = 1 twiddle, so that even the
// signs of zeros agree with the per-butterfly form.
template <int ind>
void butterflies(std::complex<double>* a, int n, const std::complex<double>* table) {
  // Within a stage every butterfly is independent, so the blocks may run outermost (the
  // twiddles then stream from the table) with exactly the classic arithmetic per butterfly.
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    const std::complex<double>* w = table + (kmax - 1);
    for (int start = 0; start < n; start += istep) {
      std::complex<double>* lo = a + start;
      std::complex<double>* hi = lo + kmax;
      for (int k = 0; k < kmax; ++k) {
        const std::complex<double> wk =
            ind > 0 ? w[k] : std::complex<double>(w[k].real(), 0.0 - w[k].imag());
        const std::complex<double> temp = times(hi[k], wk);
        hi[k] = lo[k] - temp;
        lo[k] = lo[k] + temp;
      }
    }
  }
}

}  // namespace

void Fft::transform(std::complex<double>* a, int ind) const {
  if (ind != 1 && ind != -1)
    throw std::invalid_argument("FFT direction " + std::to_string(ind) + " is neither +1 nor -1");
  for (const auto& [i, j] : swaps_) std::swap(a[i], a[j]);
  if (ind > 0)
    butterflies<1>(a, n_, twiddle_.data());
  else
    butterflies<-1>(a, n_, twiddle_.data());
}

void dwvfast(int n, std::complex<double>* a, int ind) {
  require_power_of_two(n);
  bit_reversal(n, [a](int i, int j) { std::swap(a[i], a[j]); });
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    for (int k = 1; k <= kmax; ++k) {
      // The product (k - 1) * ind is formed in integers, as in the classic routine.
      const double phi = pai * static_cast<double>((k - 1) * ind) / kmax;
      // exp(i phi) = exp(0) (cos phi + i sin phi), with exp(0) = 1 exactly.
      const std::complex<double> w{std::cos(phi), std::sin(phi)};
      for (int i = k; i <= n; i += istep) {
        const int j = i + kmax;
        const std::complex<double> temp = times(a[j - 1], w);
        a[j - 1] = a[i - 1] - temp;
        a[i - 1] = a[i - 1] + temp;
      }
    }
  }
}

}  // namespace duvore
