#include "wave/jma.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace duvore::wave {

double jma_period_effect_gain(double f) { return std::sqrt(1 / f); }

double jma_high_cut_gain(double f) {
  const double x = f / 10, x2 = x * x;
  // Horner's rule in X^2.
  const double p =
      1 + x2 * (0.694 +
                x2 * (0.241 + x2 * (0.0557 + x2 * (0.009664 + x2 * (0.00134 + x2 * 0.000155)))));
  return 1 / std::sqrt(p);
}

double jma_low_cut_gain(double f) {
  const double r = f / 0.5;
  // -expm1 keeps the digits of 1 - exp(-r^3) at low frequency, where it is about r^3.
  return std::sqrt(-std::expm1(-r * r * r));
}

double jma_filter_gain(double f) {
  if (f <= 0) return 0;
  return jma_period_effect_gain(f) * jma_high_cut_gain(f) * jma_low_cut_gain(f);
}

double jma_level(std::span<const double> ax, std::span<const double> ay, std::span<const double> az,
                 double dt) {
  const std::size_t n = ax.size();
  if (ay.size() != n || az.size() != n) throw std::invalid_argument("jma_level: unequal lengths");
  if (n == 0 || !(dt > 0)) throw std::invalid_argument("jma_level: need samples and dt > 0");
  std::vector<double> v(n);
  for (std::size_t j = 0; j < n; ++j)
    v[j] = std::sqrt(ax[j] * ax[j] + ay[j] * ay[j] + az[j] * az[j]);
  // 0.3 / dt is an integer for the usual steps (0.01 s) but may come out a hair above it in
  // binary; the margin keeps 30 samples from becoming 31.
  const double need = std::ceil(0.3 / dt * (1 - 1e-9));
  const std::size_t m = std::clamp<std::size_t>(static_cast<std::size_t>(need), 1, n);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m - 1), v.end(),
                   std::greater<>());
  return v[m - 1];
}

double jma_intensity(double a_gal) {
  if (!(a_gal > 0)) return -std::numeric_limits<double>::infinity();
  return 2 * std::log10(a_gal) + 0.94;
}

double jma_reported(double intensity) {
  if (!std::isfinite(intensity)) return intensity;
  // In whole hundredths, so that the cut to tenths is exact integer arithmetic.
  const long long hundredths = std::llround(intensity * 100);
  long long tenths = hundredths / 10;
  if (hundredths % 10 < 0) --tenths;  // round down, not toward zero
  return static_cast<double>(tenths) / 10;
}

std::string jma_class(double reported) {
  // Thresholds in tenths, compared as integers so that 4.5 sits exactly on its boundary.
  if (!std::isfinite(reported)) return reported > 0 ? "7" : "0";
  const long long t = std::llround(reported * 10);
  if (t < 5) return "0";
  if (t < 15) return "1";
  if (t < 25) return "2";
  if (t < 35) return "3";
  if (t < 45) return "4";
  if (t < 50) return "5-";
  if (t < 55) return "5+";
  if (t < 60) return "6-";
  if (t < 65) return "6+";
  return "7";
}

}  // namespace duvore::wave
