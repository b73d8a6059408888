#include "wave/response.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace duvore::wave {

Oscillator::Oscillator(double dt, double period, double damping) {
  if (!(period > 0) || !(dt > 0)) throw std::invalid_argument("Oscillator: need period, dt > 0");
  if (!(damping >= 0 && damping < 1))
    throw std::invalid_argument("Oscillator: need 0 <= damping < 1");
  const double w = 2 * std::numbers::pi / period;
  const double z = damping;
  const double r = std::sqrt(1 - z * z);
  const double wd = w * r;
  const double e = std::exp(-z * w * dt);
  const double s = std::sin(wd * dt);
  const double c = std::cos(wd * dt);
  const double w2 = w * w;
  const double w3 = w2 * w;
  w_ = w;
  tail_ = static_cast<std::size_t>(std::ceil(period / dt)) + 1;

  // Free response over one step (state transition of u, u').
  a11_ = e * (z / r * s + c);
  a12_ = e * s / wd;
  a21_ = -w / r * e * s;
  a22_ = e * (c - z / r * s);
  // Response over one step to a load rising linearly from a(i) to a(i+1), from rest.
  const double p = (2 * z * z - 1) / (w2 * dt);
  const double q = 2 * z / (w3 * dt);
  b11_ = e * ((p + z / w) * s / wd + (q + 1 / w2) * c) - q;
  b12_ = -e * (p * s / wd + q * c) - 1 / w2 + q;
  b21_ = e * ((p + z / w) * (c - z / r * s) - (q + 1 / w2) * (wd * s + z * w * c)) + 1 / (w2 * dt);
  b22_ = -e * (p * (c - z / r * s) - q * (wd * s + z * w * c)) - 1 / (w2 * dt);
}

void Oscillator::displacement(std::span<const double> acc, std::vector<double>& u) const {
  const std::size_t n = acc.size();
  u.resize(n + tail_);
  if (u.empty()) return;
  auto load = [&](std::size_t j) { return j < n ? acc[j] : 0.0; };
  double x = 0, v = 0;
  u[0] = 0;
  for (std::size_t j = 0; j + 1 < u.size(); ++j) {
    const double f0 = load(j), f1 = load(j + 1);
    const double xn = a11_ * x + a12_ * v + b11_ * f0 + b12_ * f1;
    const double vn = a21_ * x + a22_ * v + b21_ * f0 + b22_ * f1;
    x = xn;
    v = vn;
    u[j + 1] = x;
  }
}

OscillatorPeak oscillator_peak(std::span<const double> acc, double dt, double period,
                               double damping) {
  const Oscillator o(dt, period, damping);
  std::vector<double> u;
  o.displacement(acc, u);
  double umax = 0;
  for (double x : u) umax = std::max(umax, std::abs(x));
  const double w = o.omega();
  return {umax, w * umax, w * w * umax};
}

std::vector<double> standard_periods() {
  std::vector<double> t(61);
  for (int k = 0; k <= 60; ++k) t[k] = std::pow(10.0, k / 20.0 - 2);
  // The periods of fragility and vulnerability models, exactly; 0.1 and 1 s are log-spaced
  // periods already and take their exact values.
  for (double p : loss_model_periods) {
    const auto same =
        std::find_if(t.begin(), t.end(), [p](double q) { return std::abs(q - p) <= 1e-12 * p; });
    if (same != t.end())
      *same = p;
    else
      t.push_back(p);
  }
  std::sort(t.begin(), t.end());
  return t;
}

}  // namespace duvore::wave
