#include "wave/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "model/constants.h"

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

// The sectors between the coarse directions 0, 15, ..., 165 and 180 degrees (180 is 0 with
// the sign changed, which |p| does not see): sector q holds the directions 15 q ... 15 q + 15,
// the last one 165 ... 179.
constexpr int sectors = 12;
constexpr int sector_width = 15;
// 1 / cos(7.5 deg) = 1.0086289..., rounded up with room for the rounding of the bound itself.
constexpr double sector_gain = 1.0087;
// The projections as computed differ from the exact ones by at most 2^-51 (|x| + |y|) (two
// products and a sum, each rounded, and directions rounded to double); the slack is far above.
constexpr double slack = 1e-12;
constexpr int chunk = 64;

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

// The smallest of the sector_width + 1 peaks at p (a sector but the last, which is one shorter), in
// four running minima side by side (the peaks are never NaN, so the order does not matter).
double smallest(const double* p) {
  static_assert(sector_width + 1 == 16);
  std::array<double, 4> m = {p[0], p[1], p[2], p[3]};
  for (int k = 4; k < 16; k += 4)
    for (int l = 0; l < 4; ++l) m[l] = std::min(m[l], p[k + l]);
  return std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
}

RotD rotd(std::span<const double> x, std::span<const double> y) {
  check_lengths(x, y);
  return rotd(x.data(), y.data(), x.size(), 1);
}

RotD rotd(const double* xs, const double* ys, std::size_t n, std::size_t stride) {
  if (n == 0) return {};
  const auto x = [=](std::size_t j) { return xs[j * stride]; };
  const auto y = [=](std::size_t j) { return ys[j * stride]; };
  const Directions& d = directions();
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
  // The samples go in chunks, the chunks of the largest radius first: the first chunk holds the
  // outermost points of the hull, which raise the peaks close to their final values, and the
  // chunks whose largest radius is below the smallest peak are not looked at again. The
  // floors (smallest peaks) are looked up after every chunk: a floor that lags behind the
  // peaks lets more samples through but skips none that could raise a peak.
  const std::size_t chunks = (n + chunk - 1) / chunk;
  std::vector<std::pair<double, std::size_t>> order(chunks);
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::size_t begin = c * chunk, end = std::min(n, begin + chunk);
    // Four running maxima side by side (the largest of a set does not depend on the order; NaN
    // radii are ignored, as their samples may be).
    std::array<double, 4> r2max{};
    std::size_t j = begin;
    for (; j + 4 <= end; j += 4)
      for (std::size_t l = 0; l < 4; ++l)
        r2max[l] = std::max(r2max[l], x(j + l) * x(j + l) + y(j + l) * y(j + l));
    for (; j < end; ++j) r2max[0] = std::max(r2max[0], x(j) * x(j) + y(j) * y(j));
    order[c] = {std::max(std::max(r2max[0], r2max[1]), std::max(r2max[2], r2max[3])), c};
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });

  std::array<double, angles> peak{};
  std::array<double, sectors> sector_floor{};
  // The square of the smallest peak, or 0 while it says nothing. Near the smallest normal
  // number the squares of the samples lose their relative accuracy, so a floor below four times
  // that skips nothing; a floor beyond the largest double is held to it, so that a radius whose
  // square overflows is never taken as small.
  double floor2 = 0;
  std::array<double, sectors + 1> coarse_c{}, coarse_s{};
  for (int q = 0; q <= sectors; ++q) {
    coarse_c[q] = d.c[(q * sector_width) % angles];
    coarse_s[q] = d.s[(q * sector_width) % angles];
  }
  auto first_of = [](int q) { return q * sector_width; };
  auto last_of = [](int q) { return std::min(angles - 1, (q + 1) * sector_width); };
  auto project = [&](std::size_t j, int first, int last) {
    for (int k = first; k <= last; ++k)
      peak[k] = std::max(peak[k], std::abs(x(j) * d.c[k] + y(j) * d.s[k]));
  };
  auto update_floor = [&] {
    const double floor = *std::min_element(sector_floor.begin(), sector_floor.end());
    floor2 = floor * floor;
    if (!(floor2 >= 4 * std::numeric_limits<double>::min())) floor2 = 0;
    if (floor2 > std::numeric_limits<double>::max()) floor2 = std::numeric_limits<double>::max();
  };
  // NaN samples project to NaN, which the peaks ignore (as std::max does in the definition);
  // the tests below let them through or skip them, either way without effect. A sector's floor
  // is looked up again right after its directions were projected, so it never lags behind.
  for (const auto& [r2max, c] : order) {
    if (floor2 > 0 && r2max * (1 + slack) <= floor2) break;  // this chunk and all after it
    const std::size_t begin = c * chunk, end = std::min(n, begin + chunk);
    for (std::size_t j = begin; j < end; ++j) {
      const double xj = x(j), yj = y(j);
      if (floor2 > 0 && (xj * xj + yj * yj) * (1 + slack) <= floor2) continue;
      std::array<double, sectors + 1> p{};
      for (int q = 0; q <= sectors; ++q) p[q] = std::abs(xj * coarse_c[q] + yj * coarse_s[q]);
      // The absolute term covers products that fall below the normal range.
      const double margin = slack * (std::abs(xj) + std::abs(yj)) + 1e-300;
      bool raised = false;
      for (int q = 0; q < sectors; ++q) {
        const double bound = sector_gain * std::max(p[q], p[q + 1]) + margin;
        if (bound <= sector_floor[q]) continue;
        project(j, first_of(q), last_of(q));
        sector_floor[q] = q + 1 < sectors ? smallest(peak.data() + first_of(q))
                                          : *std::min_element(peak.begin() + first_of(q),
                                                              peak.begin() + last_of(q) + 1);
        raised = true;
      }
      if (raised) update_floor();
    }
  }
  return from_peaks(peak);
}

}  // namespace duvore::wave
