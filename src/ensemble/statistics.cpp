#include "ensemble/statistics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace duvore::ensemble {

double percentile(std::span<const double> sorted, double p) {
  if (sorted.empty()) throw std::invalid_argument("percentile: no values");
  const double position = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  if (below + 1 >= sorted.size()) return sorted.back();
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

Summary summarize(std::span<const double> values) {
  if (values.empty()) throw std::invalid_argument("summarize: no values");
  Summary s;
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  s.p16 = percentile(sorted, 0.16);
  s.p50 = percentile(sorted, 0.50);
  s.p84 = percentile(sorted, 0.84);
  if (!(sorted.front() > 0)) return s;
  const auto n = static_cast<double>(values.size());
  double sum = 0;
  for (double v : values) sum += std::log(v);
  const double mean = sum / n;
  double squares = 0;
  for (double v : values) {
    const double d = std::log(v) - mean;
    squares += d * d;
  }
  s.geometric_mean = std::exp(mean);
  s.sigma_ln = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
  return s;
}

}  // namespace duvore::ensemble
