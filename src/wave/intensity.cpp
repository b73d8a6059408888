#include "wave/intensity.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace duvore::wave {

Peak peak(std::span<const double> x, double dt) {
  Peak p;
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (std::abs(x[j]) > p.value) {
      p.value = std::abs(x[j]);
      p.time = static_cast<double>(j) * dt;
    }
  }
  return p;
}

double arias_intensity(std::span<const double> acc, double dt) {
  double sum = 0;
  for (double a : acc) sum += a * a;
  return std::numbers::pi / (2 * kGravity) * sum * dt;
}

Duration significant_duration(std::span<const double> acc, double dt, double lo, double hi) {
  if (!(lo >= 0 && lo < hi && hi <= 1))
    throw std::invalid_argument("significant_duration: need 0 <= lo < hi <= 1");
  const std::size_t n = acc.size();
  if (n == 0) return {};
  // cumulative[j] = integral from 0 to j*dt, j = 0 ... n (the last interval closes the period).
  std::vector<double> cumulative(n + 1, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    double a0 = acc[j], a1 = acc[(j + 1) % n];
    cumulative[j + 1] = cumulative[j] + 0.5 * (a0 * a0 + a1 * a1) * dt;
  }
  const double total = cumulative[n];
  if (!(total > 0)) return {};
  auto crossing = [&](double level) {
    const double target = level * total;
    for (std::size_t j = 0; j < n; ++j) {
      if (cumulative[j + 1] >= target) {
        double rise = cumulative[j + 1] - cumulative[j];
        double frac = rise > 0 ? (target - cumulative[j]) / rise : 0.0;
        return (static_cast<double>(j) + frac) * dt;
      }
    }
    return static_cast<double>(n) * dt;
  };
  return {crossing(lo), crossing(hi)};
}

double cumulative_absolute_velocity(std::span<const double> acc, double dt) {
  const std::size_t n = acc.size();
  double sum = 0;
  for (std::size_t j = 0; j < n; ++j) sum += 0.5 * (std::abs(acc[j]) + std::abs(acc[(j + 1) % n]));
  return sum * dt;
}

}  // namespace duvore::wave
