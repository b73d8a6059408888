// Statistics of one measure at one site over the realizations.
#pragma once

#include <optional>
#include <span>

namespace duvore::ensemble {

struct Summary {
  // exp(mean of ln v) and the sample standard deviation of ln v (divisor n - 1; 0 for a single
  // value); both empty when a value is not positive (a logarithm would not exist).
  std::optional<double> geometric_mean, sigma_ln;
  // Percentiles of the values themselves: linear interpolation between the order statistics
  // v(1) <= ... <= v(n) at position 1 + (n - 1) p (the definition most statistics packages
  // use by default).
  double p16 = 0, p50 = 0, p84 = 0;
};

// Values in realization order; at least one. The sums run in that order, so the result does
// not depend on how the realizations were computed.
Summary summarize(std::span<const double> values);

// The percentile p (0 <= p <= 1) of values already sorted increasingly (at least one).
double percentile(std::span<const double> sorted, double p);

}  // namespace duvore::ensemble
