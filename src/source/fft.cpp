#include "source/fft.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define DUVORE_FFT_X86 1
#else
#define DUVORE_FFT_X86 0
#endif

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

Fft::Fft(int n, FftKernel kernel) : n_(n), kernel_(kernel) {
  require_power_of_two(n);
  if (!fft_kernel_available(kernel))
    throw std::invalid_argument("the FFT kernel asked for does not run on this processor");
  // Stage kmax (1, 2, 4, ... n/2) keeps its kmax twiddles at offset kmax - 1. Each is formed
  // from the argument pai * (k - 1) / kmax of the classic routine for ind = +1; for ind = -1
  // that argument only changes sign, and cos and sin are exactly even and odd, so the
  // conjugate is bit for bit the classic twiddle. The negation is written as a subtraction
  // from +0, which keeps the classic +0 of the k = 1 twiddle, so that even the signs of zeros
  // agree with the per-butterfly form.
  twiddle_.resize(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
  conj_.resize(twiddle_.size());
  for (int kmax = 1; kmax < n; kmax *= 2) {
    for (int k = 1; k <= kmax; ++k) {
      const double phi = pai * static_cast<double>(k - 1) / kmax;
      const auto at = static_cast<std::size_t>(kmax - 1 + k - 1);
      twiddle_[at] = {std::cos(phi), std::sin(phi)};
      conj_[at] = {twiddle_[at].real(), 0.0 - twiddle_[at].imag()};
    }
  }
  bit_reversal(n, [this](int i, int j) { swaps_.emplace_back(i, j); });
}

namespace {

// The butterflies of one direction, one at a time, from the twiddle table of that direction.
// Within a stage every butterfly is independent, so the blocks may run outermost (the twiddles
// then stream from the table) with exactly the classic arithmetic per butterfly.
void butterflies_scalar(std::complex<double>* a, int n, const std::complex<double>* table) {
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    const std::complex<double>* w = table + (kmax - 1);
    for (int start = 0; start < n; start += istep) {
      std::complex<double>* lo = a + start;
      std::complex<double>* hi = lo + kmax;
      for (int k = 0; k < kmax; ++k) {
        const std::complex<double> temp = times(hi[k], w[k]);
        hi[k] = lo[k] - temp;
        lo[k] = lo[k] + temp;
      }
    }
  }
}

#if DUVORE_FFT_X86

// The vector kernels see the complex numbers as pairs (re, im) of doubles, the layout the
// standard guarantees for std::complex<double>.
//
// One butterfly in 128-bit registers, for the twiddle w = (wr, wi):
//   p = (hr wr, hr wi), q = (hi wi, hi wr), temp = (p0 - q0, p1 + q1),
//   hi' = lo - temp, lo' = lo + temp:
// the products, sum and difference of times() and the classic butterfly, element by element.
inline void butterfly_sse2(double* lo, double* hi, __m128d w) {
  const __m128d h = _mm_loadu_pd(hi);
  const __m128d p = _mm_mul_pd(_mm_unpacklo_pd(h, h), w);
  const __m128d q = _mm_mul_pd(_mm_unpackhi_pd(h, h), _mm_shuffle_pd(w, w, 1));
  const __m128d temp = _mm_move_sd(_mm_add_pd(p, q), _mm_sub_pd(p, q));
  const __m128d l = _mm_loadu_pd(lo);
  _mm_storeu_pd(hi, _mm_sub_pd(l, temp));
  _mm_storeu_pd(lo, _mm_add_pd(l, temp));
}

void butterflies_sse2(double* a, int n, const double* table) {
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const double* w = table + 2 * (kmax - 1);
    for (int start = 0; start < n; start += 2 * kmax) {
      double* lo = a + 2 * start;
      double* hi = lo + 2 * kmax;
      for (int k = 0; k < 2 * kmax; k += 2) butterfly_sse2(lo + k, hi + k, _mm_loadu_pd(w + k));
    }
  }
}

// Two butterflies in 256-bit registers, twiddles (w0, w1): as above, with the duplicated real
// and imaginary parts of both elements, and addsub forming p - q in the real and p + q in the
// imaginary slots.
__attribute__((target("avx2"), always_inline)) inline void butterfly2_avx2(double* lo, double* hi,
                                                                          __m256d w) {
  const __m256d h = _mm256_loadu_pd(hi);
  const __m256d p = _mm256_mul_pd(_mm256_movedup_pd(h), w);
  const __m256d q = _mm256_mul_pd(_mm256_permute_pd(h, 0xF), _mm256_permute_pd(w, 0x5));
  const __m256d temp = _mm256_addsub_pd(p, q);
  const __m256d l = _mm256_loadu_pd(lo);
  _mm256_storeu_pd(hi, _mm256_sub_pd(l, temp));
  _mm256_storeu_pd(lo, _mm256_add_pd(l, temp));
}

__attribute__((target("avx2"))) void butterflies_avx2(double* a, int n, const double* table) {
  // The first stage has one butterfly per block: one per 128-bit register.
  if (n >= 2) {
    const __m128d w = _mm_loadu_pd(table);
    for (int start = 0; start < n; start += 2) butterfly_sse2(a + 2 * start, a + 2 * start + 2, w);
  }
  // The second has two, then four at a time.
  for (int kmax = 2; kmax < n; kmax *= 2) {
    const double* w = table + 2 * (kmax - 1);
    for (int start = 0; start < n; start += 2 * kmax) {
      double* lo = a + 2 * start;
      double* hi = lo + 2 * kmax;
      if (kmax == 2) {
        butterfly2_avx2(lo, hi, _mm256_loadu_pd(w));
        continue;
      }
      for (int k = 0; k < 2 * kmax; k += 8) {
        butterfly2_avx2(lo + k, hi + k, _mm256_loadu_pd(w + k));
        butterfly2_avx2(lo + k + 4, hi + k + 4, _mm256_loadu_pd(w + k + 4));
      }
    }
  }
}

#endif

// DUVORE_ISA=baseline keeps the kernels to the baseline of the architecture.
bool baseline_only() {
  const char* isa = std::getenv("DUVORE_ISA");
  return isa != nullptr && std::string_view(isa) == "baseline";
}

}  // namespace

bool fft_kernel_available(FftKernel kernel) {
  switch (kernel) {
    case FftKernel::scalar:
      return true;
#if DUVORE_FFT_X86
    case FftKernel::sse2:
      return true;
    case FftKernel::avx2:
      return __builtin_cpu_supports("avx2") != 0;
#endif
    default:
      return false;
  }
}

FftKernel default_fft_kernel() {
#if DUVORE_FFT_X86
  if (!baseline_only() && fft_kernel_available(FftKernel::avx2)) return FftKernel::avx2;
  return FftKernel::sse2;
#else
  return FftKernel::scalar;
#endif
}

void Fft::transform(std::complex<double>* a, int ind) const {
  if (ind != 1 && ind != -1)
    throw std::invalid_argument("FFT direction " + std::to_string(ind) + " is neither +1 nor -1");
  for (const auto& [i, j] : swaps_) std::swap(a[i], a[j]);
  const std::complex<double>* table = ind > 0 ? twiddle_.data() : conj_.data();
  switch (kernel_) {
#if DUVORE_FFT_X86
    case FftKernel::avx2:
      butterflies_avx2(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table));
      return;
    case FftKernel::sse2:
      butterflies_sse2(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table));
      return;
#endif
    default:
      butterflies_scalar(a, n_, table);
  }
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
