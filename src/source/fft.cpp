#include "source/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define DUVORE_FFT_X86 1
#else
#define DUVORE_FFT_X86 0
#endif

#include "model/constants.h"
#include "model/isa.h"

namespace duvore {

namespace {

// Pi to ten digits, as the transform of the source functions has always used it.
constexpr double pai = constants::fft_pi;

// The element of a group of four that each lane of the split AVX2 kernel holds.
constexpr int lane_order[4] = {0, 2, 1, 3};

bool is_power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

void require_power_of_two(int n) {
  if (!is_power_of_two(n))
    throw std::invalid_argument("FFT length " + std::to_string(n) + " is not a power of two");
}

// Complex product written out as (ar br - ai bi, ar bi + ai br): the order of the run-time
// library, and no detour through the NaN-recovering library multiply.
inline cplx times(cplx a, cplx b) {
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

namespace {

int log2_of(int n) {
  int bits = 0;
  for (int m = n; m > 1; m /= 2) ++bits;
  return bits;
}

int reverse_bits(int i, int bits) {
  int j = 0;
  for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1) << (bits - 1 - b);
  return j;
}

// The exchanges of the bit reversal for the scalar and SSE2 kernels. They are disjoint, so
// their order does not matter for the result; it matters for the cache. In the order of i, the
// partners j = reverse(i) lie n/2, n/4, ... elements apart and fall on the same few cache sets.
// Grouped by the middle bits of i instead, with tile_bits bits at either end, each group reads
// and writes 2^tile_bits runs of 2^tile_bits consecutive elements on either side.
std::vector<std::pair<int, int>> tiled_swaps(int n) {
  std::vector<std::pair<int, int>> swaps;
  bit_reversal(n, [&swaps](int i, int j) { swaps.emplace_back(i, j); });
  const int bits = log2_of(n);
  constexpr int tile_bits = 3;
  if (bits >= 2 * tile_bits) {
    const auto middle = [&](int i) {
      return (i >> tile_bits) & ((1 << (bits - 2 * tile_bits)) - 1);
    };
    std::sort(swaps.begin(), swaps.end(), [&](const auto& x, const auto& y) {
      return std::pair(middle(x.first), x.first) < std::pair(middle(y.first), y.first);
    });
  }
  return swaps;
}

// The pairs of tiles of the first pass of the AVX2 kernel (n >= 16): for every tile r (a
// multiple of 4 below n/4) and its partner r' = reverse(r) >= r, the numbers r, r' and the
// blocks reverse(r + j) / 4, reverse(r' + j) / 4 for j = 0 ... 3.
std::vector<int> tile_pairs(int n) {
  const int bits = log2_of(n);
  std::vector<int> tiles;
  for (int r = 0; r < n / 4; r += 4) {
    const int partner = reverse_bits(r, bits);
    if (partner < r) continue;
    tiles.insert(tiles.end(), {r, partner});
    for (int t : {r, partner})
      for (int j = 0; j < 4; ++j) tiles.push_back(reverse_bits(t + j, bits) / 4);
  }
  return tiles;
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
  if (kernel != FftKernel::avx2 || n < 16) {
    swaps_ = tiled_swaps(n);
    return;
  }
  // The AVX2 kernel: stages kmax >= 4 as split tables at offset kmax - 4, in the lane order of
  // the kernel; of the pairs only stages 1 and 2 stay. The bit reversal is part of its first
  // pass.
  const auto size = static_cast<std::size_t>(n - 4);
  split_re_.resize(size);
  split_im_.resize(size);
  split_conj_im_.resize(size);
  for (std::size_t kmax = 4; kmax < static_cast<std::size_t>(n); kmax *= 2) {
    for (std::size_t k = 0; k < kmax; ++k) {
      const std::size_t from = k - k % 4 + static_cast<std::size_t>(lane_order[k % 4]);
      const std::size_t at = kmax - 4 + k;
      split_re_[at] = twiddle_[kmax - 1 + from].real();
      split_im_[at] = twiddle_[kmax - 1 + from].imag();
      split_conj_im_[at] = conj_[kmax - 1 + from].imag();
    }
  }
  twiddle_.resize(3);
  twiddle_.shrink_to_fit();
  conj_.resize(3);
  conj_.shrink_to_fit();
  tiles_ = tile_pairs(n);
}

namespace {

// The butterflies of one direction, one at a time, from the twiddle table of that direction.
// Within a stage every butterfly is independent, so the blocks may run outermost (the twiddles
// then stream from the table) with exactly the classic arithmetic per butterfly.
void butterflies_scalar(cplx* a, int n, const cplx* table) {
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    const cplx* w = table + (kmax - 1);
    for (int start = 0; start < n; start += istep) {
      cplx* lo = a + start;
      cplx* hi = lo + kmax;
      for (int k = 0; k < kmax; ++k) {
        const cplx temp = times(hi[k], w[k]);
        hi[k] = lo[k] - temp;
        lo[k] = lo[k] + temp;
      }
    }
  }
}

#if DUVORE_FFT_X86

// The order of the butterflies of the vector kernels. A butterfly of stage kmax needs only the
// two results of stage kmax / 2 it combines, so the butterflies may run in any order that
// respects this, each with exactly its classic operations:
//   - two stages kmax and 2 kmax go in one pass over blocks of 4 kmax elements, each group of
//     four elements k, k + kmax, k + 2 kmax, k + 3 kmax loaded once for the four butterflies
//     that join them (one stage alone first when the number of stages is odd);
//   - the passes whose blocks fit in local_block elements run block after block, so that the
//     data of those stages stays in the first-level cache; the larger passes follow over the
//     whole array.
// Indices and lengths in the kernels, wide enough for every offset they form.
using Index = std::ptrdiff_t;

constexpr Index local_block = 2048;  // 32 KiB of data

struct PassKernels {
  // The stage kmax alone, over a segment of n elements (a multiple of 2 kmax).
  void (*single)(double* a, Index n, Index kmax, const double* table);
  // The stages kmax and 2 kmax, over a segment of n elements (a multiple of 4 kmax).
  void (*pair)(double* a, Index n, Index kmax, const double* table);
};

// The passes of a transform of n elements whose span (2 kmax alone, 4 kmax for a pair) lies in
// (min_span, max_span], over the segment a of len elements.
void run_passes(double* a, Index len, Index n, const double* table, const PassKernels& kernels,
                Index min_span, Index max_span) {
  int stages = 0;
  for (Index m = n; m > 1; m /= 2) ++stages;
  Index kmax = 1;
  if (stages % 2 == 1) {
    if (2 > min_span && 2 <= max_span) kernels.single(a, len, 1, table);
    kmax = 2;
  }
  for (; kmax < n; kmax *= 4) {
    if (4 * kmax > min_span && 4 * kmax <= max_span) kernels.pair(a, len, kmax, table);
  }
}

void run_plan(double* a, Index n, const double* table, const PassKernels& kernels) {
  if (n < 2) return;
  const Index block = n < local_block ? n : local_block;
  for (Index start = 0; start < n; start += block)
    run_passes(a + 2 * start, block, n, table, kernels, 0, block);
  run_passes(a, n, n, table, kernels, block, n);
}

// The vector kernels see the complex numbers as pairs (re, im) of doubles, the layout the
// standard guarantees for cplx. The twiddles of stage kmax start at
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

void single_sse2(double* a, Index n, Index kmax, const double* table) {
  const double* w = table + 2 * (kmax - 1);
  for (Index start = 0; start < n; start += 2 * kmax) {
    double* x = a + 2 * start;
    for (Index k = 0; k < 2 * kmax; k += 2) {
      __m128d lo = _mm_loadu_pd(x + k), hi = _mm_loadu_pd(x + 2 * kmax + k);
      butterfly_sse2(lo, hi, _mm_loadu_pd(w + k));
      _mm_storeu_pd(x + k, lo);
      _mm_storeu_pd(x + 2 * kmax + k, hi);
    }
  }
}

void pair_sse2(double* a, Index n, Index kmax, const double* table) {
  const double* w1 = table + 2 * (kmax - 1);
  const double* w2 = table + 2 * (2 * kmax - 1);
  const Index d = 2 * kmax;  // kmax elements apart
  for (Index start = 0; start < n; start += 4 * kmax) {
    double* x = a + 2 * start;
    for (Index k = 0; k < 2 * kmax; k += 2) {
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

// The AVX2 kernel keeps the data, after the first two stages, in groups of four elements, the
// four real parts then the four imaginary parts, so that each 256-bit register holds one part
// of four elements and the butterflies of the later stages need no shuffles:
//   temp_re = hr wr - hi wi, temp_im = hr wi + hi wr, hi' = lo - temp, lo' = lo + temp,
// element by element the operations of times() and of the classic butterfly. Within a group
// the lanes hold the elements in the order 0, 2, 1, 3 (lane_order: what unpacking two
// registers of two complex numbers gives); the split twiddle tables follow the same order, and
// the last pass stores pairs (re, im) again.

// Four butterflies on split parts.
struct Split {
  __m256d re, im;
};

__attribute__((target("avx2"), always_inline)) inline Split load_split(const double* x) {
  return {_mm256_loadu_pd(x), _mm256_loadu_pd(x + 4)};
}

// Stores a split group, or, in the last pass, its four elements as pairs (re, im) in element
// order.
template <bool pairs>
__attribute__((target("avx2"), always_inline)) inline void store_split(double* x, Split v) {
  if constexpr (pairs) {
    _mm256_storeu_pd(x, _mm256_unpacklo_pd(v.re, v.im));      // elements 0 and 1
    _mm256_storeu_pd(x + 4, _mm256_unpackhi_pd(v.re, v.im));  // elements 2 and 3
  } else {
    _mm256_storeu_pd(x, v.re);
    _mm256_storeu_pd(x + 4, v.im);
  }
}

__attribute__((target("avx2"), always_inline)) inline void butterfly4_avx2(Split& lo, Split& hi,
                                                                           __m256d wr, __m256d wi) {
  const __m256d temp_re = _mm256_sub_pd(_mm256_mul_pd(hi.re, wr), _mm256_mul_pd(hi.im, wi));
  const __m256d temp_im = _mm256_add_pd(_mm256_mul_pd(hi.re, wi), _mm256_mul_pd(hi.im, wr));
  hi.re = _mm256_sub_pd(lo.re, temp_re);
  hi.im = _mm256_sub_pd(lo.im, temp_im);
  lo.re = _mm256_add_pd(lo.re, temp_re);
  lo.im = _mm256_add_pd(lo.im, temp_im);
}

// Four elements of four blocks, element e of every block in E[e], its blocks in the lanes.
struct Slice {
  Split e[4];
};

// The four complex numbers at x as split parts, lanes in the order 0, 2, 1, 3.
__attribute__((target("avx2"), always_inline)) inline Split load_quad(const double* x) {
  const __m256d v0 = _mm256_loadu_pd(x), v1 = _mm256_loadu_pd(x + 4);
  return {_mm256_unpacklo_pd(v0, v1), _mm256_unpackhi_pd(v0, v1)};
}

// One part of the slice regrouped by block: the split group of the block in lane l goes to
// out[l], its elements in the lane order 0, 2, 1, 3 (a 4 x 4 transposition of E0, E2, E1, E3).
__attribute__((target("avx2"), always_inline)) inline void transpose(__m256d e0, __m256d e1,
                                                                     __m256d e2, __m256d e3,
                                                                     __m256d out[4]) {
  const __m256d t0 = _mm256_unpacklo_pd(e0, e2), t1 = _mm256_unpackhi_pd(e0, e2);
  const __m256d t2 = _mm256_unpacklo_pd(e1, e3), t3 = _mm256_unpackhi_pd(e1, e3);
  out[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
  out[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
  out[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
  out[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The bit reversal, stages 1 and 2 and the change to split groups in one pass. After the
// reversal, element i of block b (elements 4 b ... 4 b + 3) is the element r + c(i) of the
// input, with r = reverse(4 b) and c = 0, n/2, n/4, 3n/4; so the blocks of r, r + 1, r + 2,
// r + 3 (r a multiple of 4 below n/4, a tile) take their elements from four runs of four
// consecutive input elements, which are read as four slices: stages 1 and 2 join slices, the
// same butterflies as within each block. The blocks of tile r lie where the tile r' = reverse(r)
// reads, and the reverse, so the two tiles of a pair are read before either is written.
// table: the twiddles of stages 1 and 2 as pairs (re, im).
__attribute__((target("avx2"), always_inline)) inline void tile_avx2(double* a, Index n, Index r,
                                                                     const double* table,
                                                                     Slice& s) {
  const Index c[4] = {0, n / 2, n / 4, 3 * n / 4};
  for (int i = 0; i < 4; ++i) s.e[i] = load_quad(a + 2 * (r + c[i]));
  const __m256d wr1 = _mm256_set1_pd(table[0]), wi1 = _mm256_set1_pd(table[1]);
  const __m256d wr2a = _mm256_set1_pd(table[2]), wi2a = _mm256_set1_pd(table[3]);
  const __m256d wr2b = _mm256_set1_pd(table[4]), wi2b = _mm256_set1_pd(table[5]);
  butterfly4_avx2(s.e[0], s.e[1], wr1, wi1);
  butterfly4_avx2(s.e[2], s.e[3], wr1, wi1);
  butterfly4_avx2(s.e[0], s.e[2], wr2a, wi2a);
  butterfly4_avx2(s.e[1], s.e[3], wr2b, wi2b);
}

// Stores the slice of tile r to its blocks, reverse(r + j) / 4 for lane j.
__attribute__((target("avx2"), always_inline)) inline void store_tile(double* a, const int* blocks,
                                                                      const Slice& s) {
  __m256d re[4], im[4];
  transpose(s.e[0].re, s.e[1].re, s.e[2].re, s.e[3].re, re);
  transpose(s.e[0].im, s.e[1].im, s.e[2].im, s.e[3].im, im);
  for (int l = 0; l < 4; ++l) {
    double* x = a + 8 * static_cast<Index>(blocks[lane_order[l]]);
    _mm256_storeu_pd(x, re[l]);
    _mm256_storeu_pd(x + 4, im[l]);
  }
}

// tiles: for every pair of tiles (r <= r'), r, r' and the four blocks of each.
__attribute__((target("avx2"))) void reversed_first_pass_avx2(double* a, Index n,
                                                              const std::vector<int>& tiles,
                                                              const double* table) {
  for (std::size_t t = 0; t < tiles.size(); t += 10) {
    const int* tile = tiles.data() + t;
    Slice s, s2;
    tile_avx2(a, n, tile[0], table, s);
    if (tile[1] != tile[0]) {
      tile_avx2(a, n, tile[1], table, s2);
      store_tile(a, tile + 6, s2);
    }
    store_tile(a, tile + 2, s);
  }
}

// The stage kmax >= 4 alone on split groups (never the last pass); wr, wi: its split
// twiddles.
__attribute__((target("avx2"))) void single_split_avx2(double* a, Index n, Index kmax,
                                                       const double* wr, const double* wi) {
  const Index d = 2 * kmax;  // kmax elements apart
  for (Index start = 0; start < n; start += 2 * kmax) {
    double* x = a + 2 * start;
    for (Index k = 0; k < kmax; k += 4) {
      Split lo = load_split(x + 2 * k), hi = load_split(x + d + 2 * k);
      butterfly4_avx2(lo, hi, _mm256_loadu_pd(wr + k), _mm256_loadu_pd(wi + k));
      store_split<false>(x + 2 * k, lo);
      store_split<false>(x + d + 2 * k, hi);
    }
  }
}

// The stages kmax >= 4 and 2 kmax on split groups; wr1, wi1 and wr2, wi2: their twiddles.
template <bool pairs>
__attribute__((target("avx2"))) void pair_split_avx2(double* a, Index n, Index kmax,
                                                     const double* wr1, const double* wi1,
                                                     const double* wr2, const double* wi2) {
  const Index d = 2 * kmax;  // kmax elements apart
  for (Index start = 0; start < n; start += 4 * kmax) {
    double* x = a + 2 * start;
    for (Index k = 0; k < kmax; k += 4) {
      Split x0 = load_split(x + 2 * k), x1 = load_split(x + d + 2 * k);
      Split x2 = load_split(x + 2 * d + 2 * k), x3 = load_split(x + 3 * d + 2 * k);
      const __m256d r1 = _mm256_loadu_pd(wr1 + k), i1 = _mm256_loadu_pd(wi1 + k);
      butterfly4_avx2(x0, x1, r1, i1);
      butterfly4_avx2(x2, x3, r1, i1);
      butterfly4_avx2(x0, x2, _mm256_loadu_pd(wr2 + k), _mm256_loadu_pd(wi2 + k));
      butterfly4_avx2(x1, x3, _mm256_loadu_pd(wr2 + kmax + k), _mm256_loadu_pd(wi2 + kmax + k));
      store_split<pairs>(x + 2 * k, x0);
      store_split<pairs>(x + d + 2 * k, x1);
      store_split<pairs>(x + 2 * d + 2 * k, x2);
      store_split<pairs>(x + 3 * d + 2 * k, x3);
    }
  }
}

// The split twiddles of stage kmax >= 4 start at offset kmax - 4 of the split tables.
struct SplitTables {
  const double* re;
  const double* im;
};

// The passes of the AVX2 kernel whose span lies in (min_span, max_span], over a segment of
// len elements of a transform of n >= 4 elements: stages 1 and 2 with the change to split
// groups, stage 4 alone when the remaining number of stages is odd, then pairs of stages.
void run_split_passes(double* a, Index len, Index n, SplitTables w, Index min_span,
                      Index max_span) {
  const auto in = [&](Index span) { return span > min_span && span <= max_span; };
  int stages = 0;
  for (Index m = n / 4; m > 1; m /= 2) ++stages;
  Index kmax = 4;
  if (stages % 2 == 1) {
    if (in(8)) single_split_avx2(a, len, 4, w.re, w.im);
    kmax = 8;
  }
  for (; kmax < n; kmax *= 4) {
    if (!in(4 * kmax)) continue;
    // The last pass stores pairs (re, im) again.
    const auto pass = 4 * kmax == n ? pair_split_avx2<true> : pair_split_avx2<false>;
    pass(a, len, kmax, w.re + (kmax - 4), w.im + (kmax - 4), w.re + (2 * kmax - 4),
         w.im + (2 * kmax - 4));
  }
}

void run_split_plan(double* a, Index n, const std::vector<int>& tiles, const double* first,
                    SplitTables w) {
  reversed_first_pass_avx2(a, n, tiles, first);
  const Index block = n < local_block ? n : local_block;
  for (Index start = 0; start < n; start += block)
    run_split_passes(a + 2 * start, block, n, w, 4, block);
  run_split_passes(a, n, n, w, block, n);
}

constexpr PassKernels sse2_passes{single_sse2, pair_sse2};

#endif

}  // namespace

bool fft_kernel_available(FftKernel kernel) {
  if (kernel == FftKernel::scalar) return true;
#if DUVORE_FFT_X86
  if (kernel == FftKernel::sse2) return true;
  if (kernel == FftKernel::avx2) return __builtin_cpu_supports("avx2") != 0;
#endif
  return false;
}

const char* fft_kernel_name(FftKernel kernel) {
  switch (kernel) {
    case FftKernel::scalar:
      return "scalar";
    case FftKernel::sse2:
      return "sse2";
    default:
      return "avx2";
  }
}

FftKernel default_fft_kernel() {
#if DUVORE_FFT_X86
  // DUVORE_ISA=baseline keeps the kernels to the baseline of the architecture.
  if (vector_isa() != Isa::baseline && fft_kernel_available(FftKernel::avx2))
    return FftKernel::avx2;
  return FftKernel::sse2;
#else
  return FftKernel::scalar;
#endif
}

void Fft::swap_elements(cplx* a) const {
#if DUVORE_FFT_X86
  // Whole 16-byte loads and stores: std::swap moves the parts separately, and a later 16-byte
  // load of two separately stored halves cannot be forwarded from the store buffer.
  for (const auto& [i, j] : swaps_) {
    auto* x = reinterpret_cast<double*>(a + i);
    auto* y = reinterpret_cast<double*>(a + j);
    const __m128d u = _mm_loadu_pd(x), v = _mm_loadu_pd(y);
    _mm_storeu_pd(x, v);
    _mm_storeu_pd(y, u);
  }
#else
  for (const auto& [i, j] : swaps_) std::swap(a[i], a[j]);
#endif
}

void Fft::transform(cplx* a, int ind) const {
  if (ind != 1 && ind != -1)
    throw std::invalid_argument("FFT direction " + std::to_string(ind) + " is neither +1 nor -1");
  const cplx* table = ind > 0 ? twiddle_.data() : conj_.data();
  switch (kernel_) {
#if DUVORE_FFT_X86
    case FftKernel::avx2:
      if (n_ >= 16) {
        run_split_plan(reinterpret_cast<double*>(a), n_, tiles_,
                       reinterpret_cast<const double*>(table),
                       {split_re_.data(), ind > 0 ? split_im_.data() : split_conj_im_.data()});
      } else {
        swap_elements(a);
        run_plan(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table),
                 sse2_passes);
      }
      return;
    case FftKernel::sse2:
      swap_elements(a);
      run_plan(reinterpret_cast<double*>(a), n_, reinterpret_cast<const double*>(table),
               sse2_passes);
      return;
#endif
    default:
      swap_elements(a);
      butterflies_scalar(a, n_, table);
  }
}

void dwvfast(int n, cplx* a, int ind) {
  require_power_of_two(n);
  bit_reversal(n, [a](int i, int j) { std::swap(a[i], a[j]); });
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    for (int k = 1; k <= kmax; ++k) {
      // The product (k - 1) * ind is formed in integers, as in the classic routine.
      const double phi = pai * static_cast<double>((k - 1) * ind) / kmax;
      // exp(i phi) = exp(0) (cos phi + i sin phi), with exp(0) = 1 exactly.
      const cplx w{std::cos(phi), std::sin(phi)};
      for (int i = k; i <= n; i += istep) {
        const int j = i + kmax;
        const cplx temp = times(a[j - 1], w);
        a[j - 1] = a[i - 1] - temp;
        a[i - 1] = a[i - 1] + temp;
      }
    }
  }
}

}  // namespace duvore
