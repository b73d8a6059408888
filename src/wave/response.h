// Response spectra: peaks of a damped single-degree-of-freedom oscillator driven by ground
// acceleration.
#pragma once

#include <span>
#include <vector>

namespace duvore::wave {

// Peak response of the oscillator u'' + 2 z w u' + w^2 u = -a(t), w = 2 pi / period, from rest.
// The ground acceleration a (m/s^2, samples at t = j*dt) is taken as linear between samples and
// the oscillator is advanced with the exact solution for such a load (Nigam and Jennings, 1969,
// "Calculation of response spectra from strong-motion earthquake records", BSSA 59), so the
// result does not depend on a time-step ratio. After the last sample the load is zero for one
// more natural period, long enough for the peak of the free vibration that follows.
// Valid for period > 0 and 0 <= damping < 1. Very long periods (w*dt below about 1e-3) lose
// digits to cancellation in the load coefficients (about 1e-6 relative at w*dt = 1e-3).
struct OscillatorPeak {
  double sd = 0;   // peak relative displacement |u| (m)
  double psv = 0;  // pseudo-spectral velocity w * sd (m/s)
  double psa = 0;  // pseudo-spectral acceleration w^2 * sd (m/s^2)
};
OscillatorPeak oscillator_peak(std::span<const double> acc, double dt, double period,
                               double damping);

// The periods (s) reported when none are asked for: 0.01 s to 10 s, 21 values.
std::vector<double> default_periods();

}  // namespace duvore::wave
