#include "wave/rotd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace duvore::wave {
namespace {

constexpr int angles = 180;

struct Directions {
  std::array<double, angles> c{}, s{};
};

const Directions& directions() {
  static const Directions d = [] {
    Directions t;
    for (int k = 0; k < angles; ++k) {
      const double a = k * std::numbers::pi / 180;
      t.c[k] = std::cos(a);
      t.s[k] = std::sin(a);
    }
    t.c[90] = 0;  // cos(pi/2) is 6e-17 in binary; a pure y motion should project exactly
    t.s[90] = 1;
    return t;
  }();
  return d;
}

RotD from_peaks(std::array<double, angles>& peak) {
  // The 90th and 91st smallest and the largest; the same values as a full sort gives.
  auto* mid = peak.begin() + angles / 2;
  std::nth_element(peak.begin(), mid, peak.end());
  const double upper = *mid;
  const double lower = *std::max_element(peak.begin(), mid);
  const double largest = *std::max_element(mid, peak.end());
  return {(lower + upper) / 2, largest};
}

void check_lengths(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) throw std::invalid_argument("rotd: components of unequal length");
}

// The sectors between the coarse directions 0, 15, ..., 165 and 180 degrees: sector q holds the
// 16 directions 15 q ... 15 q + 15 (mod 180: the last one ends with direction 0 again, which
// |p| sees as 180). A direction at the end of a sector is kept in both sectors it belongs to,
// each copy a peak of its own; the direction's peak is the larger copy.
constexpr int sectors = 12;
constexpr int sector_width = 15;
constexpr int lanes = 16;
// 1 / cos(7.5 deg) = 1.0086289..., rounded up with room for the rounding of the bound itself.
constexpr double sector_gain = 1.0087;
// The projections as computed differ from the exact ones by at most 2^-51 (|x| + |y|) (two
// products and a sum, each rounded, and directions rounded to double); the slack is far above.
constexpr double slack = 1e-12;
constexpr int chunk = 64;

// The directions as the kernels read them, and the peaks they raise.
struct Tables {
  alignas(64) std::array<std::array<double, lanes>, sectors> c{}, s{};  // direction 15 q + l
  alignas(64) std::array<double, lanes> cc{}, cs{};  // coarse direction 15 q, q = 0 ... 12; 0
};

const Tables& tables() {
  static const Tables t = [] {
    const Directions& d = directions();
    Tables k;
    for (int q = 0; q < sectors; ++q)
      for (int l = 0; l < lanes; ++l) {
        k.c[q][l] = d.c[(q * sector_width + l) % angles];
        k.s[q][l] = d.s[(q * sector_width + l) % angles];
      }
    for (int q = 0; q <= sectors; ++q) {
      k.cc[q] = d.c[(q * sector_width) % angles];
      k.cs[q] = d.s[(q * sector_width) % angles];
    }
    return k;
  }();
  return t;
}

struct Search {
  alignas(64) std::array<std::array<double, lanes>, sectors> peak{};
  // The smallest peak of each sector (looked up again after each raise of the sector).
  std::array<double, sectors> floor{};
  // The square of the smallest floor, or 0 while it says nothing (see update_floor2).
  double floor2 = 0;
};

// The smallest of the 16 peaks at p, halves against halves (the peaks are never NaN, so the
// order does not matter).
[[gnu::always_inline]] inline double smallest(const double* p) {
  std::array<double, lanes / 2> m{};
  for (int l = 0; l < lanes / 2; ++l) m[l] = std::min(p[l], p[l + lanes / 2]);
  for (int w = lanes / 4; w >= 1; w /= 2)
    for (int l = 0; l < w; ++l) m[l] = std::min(m[l], m[l + w]);
  return m[0];
}

// Near the smallest normal number the squares of the samples lose their relative accuracy, so
// a floor below four times that skips nothing; a floor beyond the largest double is held to
// it, so that a radius whose square overflows is never taken as small.
[[gnu::always_inline]] inline void update_floor2(Search& st) {
  const double floor = *std::min_element(st.floor.begin(), st.floor.end());
  double f2 = floor * floor;
  if (!(f2 >= 4 * std::numeric_limits<double>::min())) f2 = 0;
  if (f2 > std::numeric_limits<double>::max()) f2 = std::numeric_limits<double>::max();
  st.floor2 = f2;
}

// One sample against the peaks: the radius test, then the sector test of every sector, then the
// sector's directions for each sector the sample may raise. NaN samples project to NaN, which
// the peaks ignore (as std::max does in the definition); the tests let them through or skip
// them, either way without effect.
[[gnu::always_inline]] inline void take(const Tables& t, Search& st, double xj, double yj) {
  if (st.floor2 > 0 && (xj * xj + yj * yj) * (1 + slack) <= st.floor2) return;
  alignas(64) std::array<double, lanes> p{};
  for (int l = 0; l < lanes; ++l) p[l] = std::abs(xj * t.cc[l] + yj * t.cs[l]);
  // The absolute term covers products that fall below the normal range.
  const double margin = slack * (std::abs(xj) + std::abs(yj)) + 1e-300;
  unsigned raise = 0;
  for (int q = 0; q < sectors; ++q) {
    const double bound = sector_gain * std::max(p[q], p[q + 1]) + margin;
    raise |= static_cast<unsigned>(!(bound <= st.floor[q])) << q;
  }
  if (raise == 0) return;
  for (; raise != 0; raise &= raise - 1) {
    const int q = std::countr_zero(raise);
    double* peak = st.peak[q].data();
    const double* c = t.c[q].data();
    const double* s = t.s[q].data();
    for (int l = 0; l < lanes; ++l) peak[l] = std::max(peak[l], std::abs(xj * c[l] + yj * s[l]));
    st.floor[q] = smallest(peak);
  }
  update_floor2(st);
}

// The chunks in `order` (largest radius first) until one whose largest radius is below every
// peak.
[[gnu::always_inline]] inline void search(
    const Tables& t, Search& st, const double* xs, const double* ys, std::size_t n,
    std::size_t stride, const std::vector<std::pair<double, std::size_t>>& order) {
  for (const auto& [r2max, c] : order) {
    if (st.floor2 > 0 && r2max * (1 + slack) <= st.floor2) break;  // this chunk and all after
    const std::size_t begin = c * chunk, end = std::min(n, begin + chunk);
    for (std::size_t j = begin; j < end; ++j) take(t, st, xs[j * stride], ys[j * stride]);
  }
}

void search_baseline(const Tables& t, Search& st, const double* xs, const double* ys, std::size_t n,
                     std::size_t stride, const std::vector<std::pair<double, std::size_t>>& order) {
  search(t, st, xs, ys, n, stride, order);
}

#if defined(__x86_64__)
#define DUVORE_ROTD_X86 1
__attribute__((target("avx2"))) void search_avx2(
    const Tables& t, Search& st, const double* xs, const double* ys, std::size_t n,
    std::size_t stride, const std::vector<std::pair<double, std::size_t>>& order) {
  search(t, st, xs, ys, n, stride, order);
}

// take() in AVX-512 registers, the same operations on each value: the 13 coarse projections in
// two registers, the 12 sector bounds beside them (lanes 12 ... 15 masked off), the 16
// directions of a sector in two. std::max(a, b) is max_pd(b, a), which returns a where either
// is NaN, as std::max does.
#define DUVORE_AVX512 __attribute__((target("avx512f")))
// GCC 12's AVX-512 intrinsics start from an undefined register, which -Wmaybe-uninitialized
// reports where they are inlined (GCC bug 105593).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
DUVORE_AVX512 inline double smallest_avx512(__m512d a, __m512d b) {
  return _mm512_reduce_min_pd(_mm512_min_pd(a, b));  // no NaN: any order gives the same value
}

// The sector floors ride in two registers (lanes 12 ... 15 at +infinity), and go back to
// st.floor at the end.
struct FloorsAvx512 {
  __m512d lo, hi;
};

[[gnu::always_inline]] DUVORE_AVX512 inline void take_avx512(const Tables& t, Search& st,
                                                             FloorsAvx512& f, double xj,
                                                             double yj) {
  if (st.floor2 > 0 && (xj * xj + yj * yj) * (1 + slack) <= st.floor2) return;
  const __m512d x = _mm512_set1_pd(xj), y = _mm512_set1_pd(yj);
  const __m512d p0 = _mm512_abs_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_load_pd(&t.cc[0])),
                                                 _mm512_mul_pd(y, _mm512_load_pd(&t.cs[0]))));
  const __m512d p1 = _mm512_abs_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_load_pd(&t.cc[8])),
                                                 _mm512_mul_pd(y, _mm512_load_pd(&t.cs[8]))));
  // p[q + 1] beside p[q]
  const __m512i zero = _mm512_set1_epi64(0);
  const __m512d n0 =
      _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(p1), _mm512_castpd_si512(p0), 1));
  const __m512d n1 = _mm512_castsi512_pd(_mm512_alignr_epi64(zero, _mm512_castpd_si512(p1), 1));
  const __m512d gain = _mm512_set1_pd(sector_gain);
  const __m512d margin = _mm512_set1_pd(slack * (std::abs(xj) + std::abs(yj)) + 1e-300);
  const __m512d b0 = _mm512_add_pd(_mm512_mul_pd(gain, _mm512_max_pd(n0, p0)), margin);
  const __m512d b1 = _mm512_add_pd(_mm512_mul_pd(gain, _mm512_max_pd(n1, p1)), margin);
  // !(bound <= floor)
  unsigned raise = _mm512_cmp_pd_mask(b0, f.lo, _CMP_NLE_UQ) |
                   (static_cast<unsigned>(_mm512_cmp_pd_mask(b1, f.hi, _CMP_NLE_UQ)) << 8);
  raise &= (1U << sectors) - 1;
  if (raise == 0) return;
  for (; raise != 0; raise &= raise - 1) {
    const int q = std::countr_zero(raise);
    double* peak = st.peak[q].data();
    const __m512d v0 = _mm512_abs_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_load_pd(&t.c[q][0])),
                                                   _mm512_mul_pd(y, _mm512_load_pd(&t.s[q][0]))));
    const __m512d v1 = _mm512_abs_pd(_mm512_add_pd(_mm512_mul_pd(x, _mm512_load_pd(&t.c[q][8])),
                                                   _mm512_mul_pd(y, _mm512_load_pd(&t.s[q][8]))));
    const __m512d k0 = _mm512_max_pd(v0, _mm512_load_pd(peak));
    const __m512d k1 = _mm512_max_pd(v1, _mm512_load_pd(peak + 8));
    _mm512_store_pd(peak, k0);
    _mm512_store_pd(peak + 8, k1);
    const __m512d low = _mm512_set1_pd(smallest_avx512(k0, k1));
    if (q < 8)
      f.lo = _mm512_mask_mov_pd(f.lo, static_cast<__mmask8>(1U << q), low);
    else
      f.hi = _mm512_mask_mov_pd(f.hi, static_cast<__mmask8>(1U << (q - 8)), low);
  }
  const double floor = smallest_avx512(f.lo, f.hi);
  double f2 = floor * floor;
  if (!(f2 >= 4 * std::numeric_limits<double>::min())) f2 = 0;
  if (f2 > std::numeric_limits<double>::max()) f2 = std::numeric_limits<double>::max();
  st.floor2 = f2;
}

DUVORE_AVX512 void search_avx512(const Tables& t, Search& st, const double* xs, const double* ys,
                                 std::size_t n, std::size_t stride,
                                 const std::vector<std::pair<double, std::size_t>>& order) {
  alignas(64) std::array<double, lanes> floors{};
  std::fill(floors.begin(), floors.end(), std::numeric_limits<double>::infinity());
  std::copy(st.floor.begin(), st.floor.end(), floors.begin());
  FloorsAvx512 f{_mm512_load_pd(&floors[0]), _mm512_load_pd(&floors[8])};
  for (const auto& [r2max, c] : order) {
    if (st.floor2 > 0 && r2max * (1 + slack) <= st.floor2) break;
    const std::size_t begin = c * chunk, end = std::min(n, begin + chunk);
    for (std::size_t j = begin; j < end; ++j) take_avx512(t, st, f, xs[j * stride], ys[j * stride]);
  }
  _mm512_store_pd(&floors[0], f.lo);
  _mm512_store_pd(&floors[8], f.hi);
  std::copy_n(floors.begin(), sectors, st.floor.begin());
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
#define DUVORE_ROTD_X86 0
#endif

using Order = std::vector<std::pair<double, std::size_t>>;

// The largest of x^2 + y^2 over samples begin ... end - 1, in four running maxima side by side
// (the largest of a set does not depend on the order; NaN radii are ignored, as their samples
// may be).
double largest_radius2(const double* xs, const double* ys, std::size_t stride, std::size_t begin,
                       std::size_t end) {
  std::array<double, 4> r2max{};
  std::size_t j = begin;
  for (; j + 4 <= end; j += 4)
    for (std::size_t l = 0; l < 4; ++l) {
      const double x = xs[(j + l) * stride], y = ys[(j + l) * stride];
      r2max[l] = std::max(r2max[l], x * x + y * y);
    }
  for (; j < end; ++j) {
    const double x = xs[j * stride], y = ys[j * stride];
    r2max[0] = std::max(r2max[0], x * x + y * y);
  }
  return std::max(std::max(r2max[0], r2max[1]), std::max(r2max[2], r2max[3]));
}

// The chunks by their largest squared radius, largest first (ties in order).
void sort_chunks(Order& order) {
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });
}

std::size_t chunks_of(std::size_t n) { return (n + chunk - 1) / chunk; }

// The peak of a direction is reached at a vertex of the convex hull of the trajectory and its
// negative; the samples far inside that hull cannot raise any peak and are skipped, with two
// tests that are sound for the values as computed (so the result is the same as projecting
// every sample on every direction, rotd_every_sample, which a test checks bit for bit):
//  1. radius: a sample of radius r projects to at most r (1 + 2^-51); once every peak is
//     above that, the sample changes none;
//  2. sector: between two coarse directions a and b 15 degrees apart, the projection on a
//     direction theta is (p_a sin(b - theta) + p_b sin(theta - a)) / sin 15 deg, at most
//     max(|p_a|, |p_b|) / cos 7.5 deg; a sample whose bound stays below the smallest peak
//     of the sector's directions changes none of them.
// The samples go in chunks, the chunks of the largest radius first (`order`): the first chunk
// holds the outermost points of the hull, which raise the peaks close to their final values,
// and the chunks whose largest radius is below the smallest peak are not looked at again. A
// floor (smallest peak) that lags behind the peaks lets more samples through but skips none
// that could raise a peak; so does a copy of a direction at a sector's end that lags behind
// the other copy, and each copy ends as that direction's peak over all samples.
RotD rotd_in_order(const double* xs, const double* ys, std::size_t n, std::size_t stride, Isa isa,
                   const Order& order) {
  const Tables& t = tables();
  Search st;
  // A caller may name a wider build than the processor runs: the widest it runs instead.
  static const Isa widest = processor_isa();
  isa = std::min(isa, widest);
#if DUVORE_ROTD_X86
  if (isa == Isa::avx512)
    search_avx512(t, st, xs, ys, n, stride, order);
  else if (isa == Isa::avx2)
    search_avx2(t, st, xs, ys, n, stride, order);
  else
#endif
    search_baseline(t, st, xs, ys, n, stride, order);
  (void)isa;
  std::array<double, angles> peak{};
  for (int q = 0; q < sectors; ++q)
    for (int l = 0; l < lanes; ++l) {
      double& p = peak[(q * sector_width + l) % angles];
      p = std::max(p, st.peak[q][l]);
    }
  return from_peaks(peak);
}

}  // namespace

RotD rotd_every_sample(std::span<const double> x, std::span<const double> y) {
  check_lengths(x, y);
  if (x.empty()) return {};
  const Directions& d = directions();
  std::array<double, angles> peak{};
  for (std::size_t j = 0; j < x.size(); ++j)
    for (int k = 0; k < angles; ++k)
      peak[k] = std::max(peak[k], std::abs(x[j] * d.c[k] + y[j] * d.s[k]));
  return from_peaks(peak);
}

RotD rotd(std::span<const double> x, std::span<const double> y) {
  check_lengths(x, y);
  return rotd(x.data(), y.data(), x.size(), 1);
}

RotD rotd(const double* xs, const double* ys, std::size_t n, std::size_t stride) {
  static const Isa isa = vector_isa();
  return rotd(xs, ys, n, stride, isa);
}

RotD rotd(const double* xs, const double* ys, std::size_t n, std::size_t stride, Isa isa) {
  if (n == 0) return {};
  Order order(chunks_of(n));
  for (std::size_t c = 0; c < order.size(); ++c)
    order[c] = {largest_radius2(xs, ys, stride, c * chunk, std::min(n, (c + 1) * chunk)), c};
  sort_chunks(order);
  return rotd_in_order(xs, ys, n, stride, isa, order);
}

void rotd_side_by_side(const double* xs, const double* ys, std::size_t stride,
                       std::span<const std::size_t> n, Isa isa, std::span<RotD> out) {
  constexpr std::size_t most = 4;
  if (n.size() > most || out.size() != n.size() || stride < n.size())
    throw std::invalid_argument("rotd_side_by_side: more pairs than the stride holds");
  const std::size_t count = n.size();
  if (count == 0) return;
  std::array<Order, most> orders;
  for (std::size_t m = 0; m < count; ++m) orders[m].resize(chunks_of(n[m]));
  // The chunks that every pair fills in one pass over the rows, the rest pair by pair.
  const std::size_t full = *std::min_element(n.begin(), n.end()) / chunk;
  for (std::size_t c = 0; c < full; ++c) {
    std::array<double, most> r2max{};
    for (std::size_t j = c * chunk; j < (c + 1) * chunk; ++j)
      for (std::size_t m = 0; m < count; ++m) {
        const double x = xs[j * stride + m], y = ys[j * stride + m];
        r2max[m] = std::max(r2max[m], x * x + y * y);
      }
    for (std::size_t m = 0; m < count; ++m) orders[m][c] = {r2max[m], c};
  }
  for (std::size_t m = 0; m < count; ++m) {
    for (std::size_t c = full; c < orders[m].size(); ++c)
      orders[m][c] = {
          largest_radius2(xs + m, ys + m, stride, c * chunk, std::min(n[m], (c + 1) * chunk)), c};
    sort_chunks(orders[m]);
    out[m] = n[m] == 0 ? RotD{} : rotd_in_order(xs + m, ys + m, n[m], stride, isa, orders[m]);
  }
}

}  // namespace duvore::wave
