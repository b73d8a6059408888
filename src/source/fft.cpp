#include "source/fft.h"

#include <algorithm>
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
  // The exchanges are disjoint, so their order does not matter for the result; it matters for
  // the cache. In the order of i, the partners j = reverse(i) lie n/2, n/4, ... elements apart
  // and fall on the same few cache sets. Grouped by the middle bits of i instead, with
  // tile_bits bits at either end, each group reads and writes 2^tile_bits runs of 2^tile_bits
  // consecutive elements on either side.
  int bits = 0;
  for (int m = n; m > 1; m /= 2) ++bits;
  constexpr int tile_bits = 3;
  if (bits >= 2 * tile_bits) {
    const auto middle = [&](int i) { return (i >> tile_bits) & ((1 << (bits - 2 * tile_bits)) - 1); };
    std::sort(swaps_.begin(), swaps_.end(), [&](const auto& x, const auto& y) {
      return std::pair(middle(x.first), x.first) < std::pair(middle(y.first), y.first);
    });
  }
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

// The order of the butterflies of the vector kernels. A butterfly of stage kmax needs only the
// two results of stage kmax / 2 it combines, so the butterflies may run in any order that
// respects this, each with exactly its classic operations:
//   - two stages kmax and 2 kmax go in one pass over blocks of 4 kmax elements, each group of
//     four elements k, k + kmax, k + 2 kmax, k + 3 kmax loaded once for the four butterflies
//     that join them (one stage alone first when the number of stages is odd);
//   - the passes whose blocks fit in local_block elements run block after block, so that the
//     data of those stages stays in the first-level cache; the larger passes follow over the
//     whole array.
constexpr int local_block = 2048;  // 32 KiB of data

struct PassKernels {
  // The stage kmax alone, over a segment of n elements (a multiple of 2 kmax).
  void (*single)(double* a, int n, int kmax, const double* table);
  // The stages kmax and 2 kmax, over a segment of n elements (a multiple of 4 kmax).
  void (*pair)(double* a, int n, int kmax, const double* table);
};

// The passes of a transform of n elements whose span (2 kmax alone, 4 kmax for a pair) lies in
// (min_span, max_span], over the segment a of len elements.
void run_passes(double* a, int len, int n, const double* table, const PassKernels& kernels,
                int min_span, int max_span) {
  int stages = 0;
  for (int m = n; m > 1; m /= 2) ++stages;
  int kmax = 1;
  if (stages % 2 == 1) {
    if (2 > min_span && 2 <= max_span) kernels.single(a, len, 1, table);
    kmax = 2;
  }
  for (; kmax < n; kmax *= 4) {
    if (4 * kmax > min_span && 4 * kmax <= max_span) kernels.pair(a, len, kmax, table);
  }
}

void run_plan(double* a, int n, const double* table, const PassKernels& kernels) {
  if (n < 2) return;
  const int block = n < local_block ? n : local_block;
  for (int start = 0; start < n; start += block)
    run_passes(a + 2 * static_cast<std::ptrdiff_t>(start), block, n, table, kernels, 0, block);
  run_passes(a, n, n, table, kernels, block, n);
}

#if DUVORE_FFT_X86

// The vector kernels see the complex numbers as pairs (re, im) of doubles, the layout the
// standard guarantees for std::complex<double>. The twiddles of stage kmax start at
// table + 2 (kmax - 1).
//
// One butterfly in 128-bit registers, for the twiddle w = (wr, wi):
//   p = (hr wr, hr wi), q = (hi wi, hi wr), temp = (p0 - q0, p1 + q1),
//   hi' = lo - temp, lo' = lo + temp:
// the products, sum and difference of times() and the classic butterfly, element by element.
inline void butterfly_sse2(__m128d& lo, __m128d& hi, __m128d w) {
  const __m128d p = _mm_mul_pd(_mm_unpacklo_pd(hi, hi), w);
  const __m128d q = _mm_mul_pd(_mm_unpackhi_pd(hi, hi), _mm_shuffle_pd(w, w, 1));
  const __m128d temp = _mm_move_sd(_mm_add_pd(p, q), _mm_sub_pd(p, q));
  hi = _mm_sub_pd(lo, temp);
  lo = _mm_add_pd(lo, temp);
}

void single_sse2(double* a, int n, int kmax, const double* table) {
  const double* w = table + 2 * (kmax - 1);
  for (int start = 0; start < n; start += 2 * kmax) {
    double* x = a + 2 * start;
    for (int k = 0; k < 2 * kmax; k += 2) {
      __m128d lo = _mm_loadu_pd(x + k), hi = _mm_loadu_pd(x + 2 * kmax + k);
      butterfly_sse2(lo, hi, _mm_loadu_pd(w + k));
      _mm_storeu_pd(x + k, lo);
      _mm_storeu_pd(x + 2 * kmax + k, hi);
    }
  }
}

void pair_sse2(double* a, int n, int kmax, const double* table) {
  const double* w1 = table + 2 * (kmax - 1);
  const double* w2 = table + 2 * (2 * kmax - 1);
  const int d = 2 * kmax;  // kmax elements apart
  for (int start = 0; start < n; start += 4 * kmax) {
    double* x = a + 2 * start;
    for (int k = 0; k < 2 * kmax; k += 2) {
      __m128d x0 = _mm_loadu_pd(x + k), x1 = _mm_loadu_pd(x + d + k);
      __m128d x2 = _mm_loadu_pd(x + 2 * d + k), x3 = _mm_loadu_pd(x + 3 * d + k);
      const __m128d w = _mm_loadu_pd(w1 + k);
      butterfly_sse2(x0, x1, w);
      butterfly_sse2(x2, x3, w);
      butterfly_sse2(x0, x2, _mm_loadu_pd(w2 + k));
      butterfly_sse2(x1, x3, _mm_loadu_pd(w2 + d + k));
      _mm_storeu_pd(x + k, x0);
      _mm_storeu_pd(x + d + k, x1);
      _mm_storeu_pd(x + 2 * d + k, x2);
      _mm_storeu_pd(x + 3 * d + k, x3);
    }
  }
}

// Two butterflies in 256-bit registers, twiddles (w0, w1): as above, with the duplicated real
// and imaginary parts of both elements, and addsub forming p - q in the real and p + q in the
// imaginary slots.
__attribute__((target("avx2"), always_inline)) inline void butterfly2_avx2(__m256d& lo,
                                                                          __m256d& hi, __m256d w) {
  const __m256d p = _mm256_mul_pd(_mm256_movedup_pd(hi), w);
  const __m256d q = _mm256_mul_pd(_mm256_permute_pd(hi, 0xF), _mm256_permute_pd(w, 0x5));
  const __m256d temp = _mm256_addsub_pd(p, q);
  hi = _mm256_sub_pd(lo, temp);
  lo = _mm256_add_pd(lo, temp);
}

__attribute__((target("avx2"))) void single_avx2(double* a, int n, int kmax,
                                                 const double* table) {
  if (kmax == 1) {
    single_sse2(a, n, kmax, table);
    return;
  }
  const double* w = table + 2 * (kmax - 1);
  for (int start = 0; start < n; start += 2 * kmax) {
    double* x = a + 2 * start;
    for (int k = 0; k < 2 * kmax; k += 4) {
      __m256d lo = _mm256_loadu_pd(x + k), hi = _mm256_loadu_pd(x + 2 * kmax + k);
      butterfly2_avx2(lo, hi, _mm256_loadu_pd(w + k));
      _mm256_storeu_pd(x + k, lo);
      _mm256_storeu_pd(x + 2 * kmax + k, hi);
    }
  }
}

// Stages 1 and 2 together: in a block of four elements, stage 1 joins (0, 1) and (2, 3), stage
// 2 joins (0, 2) and (1, 3), so the lanes are regrouped between the two.
__attribute__((target("avx2"))) void first_pair_avx2(double* a, int n, const double* table) {
  const __m256d w1 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(table));
  const __m256d w2 = _mm256_loadu_pd(table + 2);
  for (int start = 0; start < n; start += 4) {
    double* x = a + 2 * start;
    const __m256d v0 = _mm256_loadu_pd(x), v1 = _mm256_loadu_pd(x + 4);
    __m256d lo = _mm256_permute2f128_pd(v0, v1, 0x20);  // elements 0 and 2
    __m256d hi = _mm256_permute2f128_pd(v0, v1, 0x31);  // elements 1 and 3
    butterfly2_avx2(lo, hi, w1);
    __m256d lo2 = _mm256_permute2f128_pd(lo, hi, 0x20);  // elements 0 and 1
    __m256d hi2 = _mm256_permute2f128_pd(lo, hi, 0x31);  // elements 2 and 3
    butterfly2_avx2(lo2, hi2, w2);
    _mm256_storeu_pd(x, lo2);
    _mm256_storeu_pd(x + 4, hi2);
  }
}

__attribute__((target("avx2"))) void pair_avx2(double* a, int n, int kmax, const double* table) {
  if (kmax == 1) {
    first_pair_avx2(a, n, table);
    return;
  }
  const double* w1 = table + 2 * (kmax - 1);
  const double* w2 = table + 2 * (2 * kmax - 1);
  const int d = 2 * kmax;  // kmax elements apart
  for (int start = 0; start < n; start += 4 * kmax) {
    double* x = a + 2 * start;
    for (int k = 0; k < 2 * kmax; k += 4) {
      __m256d x0 = _mm256_loadu_pd(x + k), x1 = _mm256_loadu_pd(x + d + k);
      __m256d x2 = _mm256_loadu_pd(x + 2 * d + k), x3 = _mm256_loadu_pd(x + 3 * d + k);
      const __m256d w = _mm256_loadu_pd(w1 + k);
      butterfly2_avx2(x0, x1, w);
      butterfly2_avx2(x2, x3, w);
      butterfly2_avx2(x0, x2, _mm256_loadu_pd(w2 + k));
      butterfly2_avx2(x1, x3, _mm256_loadu_pd(w2 + d + k));
      _mm256_storeu_pd(x + k, x0);
      _mm256_storeu_pd(x + d + k, x1);
      _mm256_storeu_pd(x + 2 * d + k, x2);
      _mm256_storeu_pd(x + 3 * d + k, x3);
    }
  }
}

constexpr PassKernels sse2_passes{single_sse2, pair_sse2};
constexpr PassKernels avx2_passes{single_avx2, pair_avx2};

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

void Fft::swap_elements(std::complex<double>* a) const {
#if DUVORE_FFT_X86
  // Whole 16-byte loads and stores: std::swap moves the parts separately, and a later 16-byte
  // load of two separately stored halves cannot be forwarded from the store buffer.
  auto* d = reinterpret_cast<double*>(a);
  for (const auto& [i, j] : swaps_) {
    const __m128d x = _mm_loadu_pd(d + 2 * i), y = _mm_loadu_pd(d + 2 * j);
    _mm_storeu_pd(d + 2 * i, y);
    _mm_storeu_pd(d + 2 * j, x);
  }
#else
  for (const auto& [i, j] : swaps_) std::swap(a[i], a[j]);
#endif
}

void Fft::transform(std::complex<double>* a, int ind) const {
  if (ind != 1 && ind != -1)
    throw std::invalid_argument("FFT direction " + std::to_string(ind) + " is neither +1 nor -1");
  swap_elements(a);
  const std::complex<double>* table = ind > 0 ? twiddle_.data() : conj_.data();
  switch (kernel_) {
#if DUVORE_FFT_X86
    case FftKernel::avx2:
      run_plan(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table),
               avx2_passes);
      return;
    case FftKernel::sse2:
      run_plan(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table),
               sse2_passes);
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
