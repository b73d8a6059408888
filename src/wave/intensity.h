// Intensity measures of one component of ground motion. Every series is taken as one period of
// a periodic signal sampled at t = j*dt (the form the synthesis gives), so integrals run over
// the n intervals of the period, the last one closing back to the first sample.
#pragma once

#include <span>

namespace duvore::wave {

// Standard gravity (m/s^2), for the Arias intensity.
inline constexpr double kGravity = 9.80665;

// Largest absolute sample and the time of its first occurrence (s). Units of the series.
struct Peak {
  double value = 0;
  double time = 0;
};
Peak peak(std::span<const double> x, double dt);

// Arias intensity Ia = pi / (2 g) * integral of a(t)^2 dt (Arias, 1970), in m/s for a in m/s^2
// and dt in s. The rectangle rule over a full period is exact for a band-limited periodic
// series (Parseval), so no finer rule is used.
double arias_intensity(std::span<const double> acc, double dt);

// Significant duration (Trifunac and Brady, 1975): the time between the instants at which the
// normalised cumulative integral of a^2 (the Husid function) reaches `lo` and `hi`,
// 0 <= lo < hi <= 1 (normally 0.05 and 0.95). The Husid function is integrated with the
// trapezoidal rule and the crossings are interpolated linearly within a step. An all-zero
// series has zero duration at t = 0.
struct Duration {
  double start = 0;  // s
  double end = 0;    // s
  double length() const { return end - start; }
};
Duration significant_duration(std::span<const double> acc, double dt, double lo = 0.05,
                              double hi = 0.95);

// Cumulative absolute velocity CAV = integral of |a(t)| dt (EPRI, 1988), in m/s; trapezoidal
// rule on the samples (|a| has kinks at zero crossings, so it is not band-limited).
double cumulative_absolute_velocity(std::span<const double> acc, double dt);

}  // namespace duvore::wave
