#include "wave/response.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace duvore::wave {

OscillatorPeak oscillator_peak(std::span<const double> acc, double dt, double period,
                               double damping) {
  if (!(period > 0) || !(dt > 0))
    throw std::invalid_argument("oscillator_peak: need period, dt > 0");
  if (!(damping >= 0 && damping < 1))
    throw std::invalid_argument("oscillator_peak: need 0 <= damping < 1");
  const double w = 2 * std::numbers::pi / period;
  const double z = damping;
  const double r = std::sqrt(1 - z * z);
  const double wd = w * r;
  const double e = std::exp(-z * w * dt);
  const double s = std::sin(wd * dt);
  const double c = std::cos(wd * dt);
  const double w2 = w * w;
  const double w3 = w2 * w;

  // Free response over one step (state transition of u, u').
  const double a11 = e * (z / r * s + c);
  const double a12 = e * s / wd;
  const double a21 = -w / r * e * s;
  const double a22 = e * (c - z / r * s);
  // Response over one step to a load rising linearly from a(i) to a(i+1), from rest.
  const double p = (2 * z * z - 1) / (w2 * dt);
  const double q = 2 * z / (w3 * dt);
  const double b11 = e * ((p + z / w) * s / wd + (q + 1 / w2) * c) - q;
  const double b12 = -e * (p * s / wd + q * c) - 1 / w2 + q;
  const double b21 =
      e * ((p + z / w) * (c - z / r * s) - (q + 1 / w2) * (wd * s + z * w * c)) + 1 / (w2 * dt);
  const double b22 = -e * (p * (c - z / r * s) - q * (wd * s + z * w * c)) - 1 / (w2 * dt);

  const std::size_t n = acc.size();
  const std::size_t tail = static_cast<std::size_t>(std::ceil(period / dt)) + 1;
  auto load = [&](std::size_t j) { return j < n ? acc[j] : 0.0; };
  double u = 0, v = 0, umax = 0;
  for (std::size_t j = 0; j + 1 < n + tail; ++j) {
    const double f0 = load(j), f1 = load(j + 1);
    const double un = a11 * u + a12 * v + b11 * f0 + b12 * f1;
    const double vn = a21 * u + a22 * v + b21 * f0 + b22 * f1;
    u = un;
    v = vn;
    umax = std::max(umax, std::abs(u));
  }
  return {umax, w * umax, w2 * umax};
}

std::vector<double> default_periods() {
  return {0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4,
          0.5,  0.75, 1.0,  1.5,  2.0,   3.0, 4.0,  5.0, 7.5,  10.0};
}

}  // namespace duvore::wave
