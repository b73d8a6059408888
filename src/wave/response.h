// Response spectra: a damped single-degree-of-freedom oscillator driven by ground acceleration.
#pragma once

#include <span>
#include <vector>

namespace duvore::wave {

// The oscillator u'' + 2 z w u' + w^2 u = -a(t), w = 2 pi / period, from rest, advanced from
// sample to sample with the exact solution for a ground acceleration a that is linear between
// samples (Nigam and Jennings, 1969, "Calculation of response spectra from strong-motion
// earthquake records", BSSA 59), so the result does not depend on a time-step ratio. After the
// last sample the load is zero for one more natural period, long enough for the peak of the
// free vibration that follows.
// Valid for period > 0, dt > 0 and 0 <= damping < 1. Very long periods (w*dt below about 1e-3)
// lose digits to cancellation in the load coefficients (about 1e-6 relative at w*dt = 1e-3).
class Oscillator {
 public:
  // Throws std::invalid_argument outside the valid range.
  Oscillator(double dt, double period, double damping);
  double omega() const { return w_; }
  // Relative displacement u (m for a in m/s^2) at the samples t = j*dt of the record and of the
  // free vibration after it: acc.size() + tail samples.
  void displacement(std::span<const double> acc, std::vector<double>& u) const;
  // The step displacement() takes, x' = a11 x + a12 v + b11 a(j) + b12 a(j + 1) and
  // v' = a21 x + a22 v + b21 a(j) + b22 a(j + 1), and the samples of free vibration after the
  // record (for OscillatorBank, which takes the same steps for many oscillators at once).
  struct Step {
    double a11, a12, a21, a22, b11, b12, b21, b22;
  };
  Step step() const { return {a11_, a12_, a21_, a22_, b11_, b12_, b21_, b22_}; }
  std::size_t tail() const { return tail_; }

 private:
  double w_;
  std::size_t tail_;
  double a11_, a12_, a21_, a22_, b11_, b12_, b21_, b22_;
};

// Peaks of the relative displacement and the pseudo-spectral quantities derived from it.
struct OscillatorPeak {
  double sd = 0;   // peak relative displacement |u| (m)
  double psv = 0;  // pseudo-spectral velocity w * sd (m/s)
  double psa = 0;  // pseudo-spectral acceleration w^2 * sd (m/s^2)
};
OscillatorPeak oscillator_peak(std::span<const double> acc, double dt, double period,
                               double damping);

// The periods at which fragility and vulnerability models are commonly defined (s); hazard and
// loss tools match them by value, so the standard set holds each exactly.
inline constexpr double loss_model_periods[] = {0.1, 0.2, 0.3, 0.5, 0.6, 0.75,
                                                1.0, 1.5, 2.0, 3.0, 4.0, 5.0};

// The standard set of periods, ascending: 10^(k/20 - 2) s, k = 0 ... 60, i.e. 0.01 s to 10 s
// with twenty log-spaced periods per decade, and the periods of loss_model_periods that are not
// among them (71 periods).
std::vector<double> standard_periods();

}  // namespace duvore::wave
