#include "wave/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace duvore::wave {

RotD rotd(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) throw std::invalid_argument("rotd: components of unequal length");
  constexpr int angles = 180;
  static const auto directions = [] {
    std::array<std::array<double, 2>, angles> d{};
    for (int k = 0; k < angles; ++k) {
      const double a = k * std::numbers::pi / 180;
      d[k] = {std::cos(a), std::sin(a)};
    }
    d[90] = {0, 1};  // cos(pi/2) is 6e-17 in binary; a pure y motion should project exactly
    return d;
  }();
  std::array<double, angles> peak{};
  auto project = [&](std::size_t j) {
    for (int k = 0; k < angles; ++k)
      peak[k] = std::max(peak[k], std::abs(x[j] * directions[k][0] + y[j] * directions[k][1]));
  };
  // Projecting every sample on 180 directions costs 180 n; but a sample of radius r projects
  // to at most r, so once every direction has a peak above r the sample cannot change any.
  // The samples that are extreme along the x, y and diagonal axes are projected first, which
  // raises the smallest peak to at least cos(22.5 deg) of the largest radius in most records;
  // after that only the few samples beyond the smallest peak are projected (about a tenth of an
  // oscillator's response). The smallest peak is looked up again after every 32 projected
  // samples only: a floor that lags behind the peaks lets a few more samples through but
  // skips none that could raise a peak, and the lookup after every sample took half the time.
  // The result is the same as projecting all samples.
  const std::size_t n = x.size();
  if (n == 0) return {};
  std::array<std::size_t, 4> extreme{};
  std::array<double, 4> best{-1, -1, -1, -1};
  for (std::size_t j = 0; j < n; ++j) {
    const double v[4] = {std::abs(x[j]), std::abs(y[j]), std::abs(x[j] + y[j]),
                         std::abs(x[j] - y[j])};
    for (int a = 0; a < 4; ++a)
      if (v[a] > best[a]) best[a] = v[a], extreme[a] = j;
  }
  for (std::size_t j : extreme) project(j);
  double floor = *std::min_element(peak.begin(), peak.end());
  int since_lookup = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const double r2 = x[j] * x[j] + y[j] * y[j];
    // The margin covers the rounding of r2 and of the projections (a few ulps).
    if (r2 * (1 + 1e-12) <= floor * floor) continue;
    project(j);
    if (++since_lookup == 32) {
      floor = *std::min_element(peak.begin(), peak.end());
      since_lookup = 0;
    }
  }
  std::array<double, angles> sorted = peak;
  std::sort(sorted.begin(), sorted.end());
  return {(sorted[angles / 2 - 1] + sorted[angles / 2]) / 2, sorted[angles - 1]};
}

}  // namespace duvore::wave
