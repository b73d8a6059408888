// The instrumental seismic intensity of the Japan Meteorological Agency (JMA, 1996): the three
// components of acceleration pass a frequency-domain filter, their vector sum is taken, and the
// level a (cm/s^2) that the sum exceeds for a total of 0.3 s gives I = 2 log10(a) + 0.94.
#pragma once

#include <span>
#include <string>

namespace duvore::wave {

// Period-effect filter sqrt(1/f), f in Hz (> 0): weights long periods up, in the manner of the
// felt intensity.
double jma_period_effect_gain(double f);

// High-cut filter (1 + 0.694 X^2 + 0.241 X^4 + 0.0557 X^6 + 0.009664 X^8 + 0.00134 X^10 +
// 0.000155 X^12)^(-1/2), X = f / 10, f in Hz (>= 0).
double jma_high_cut_gain(double f);

// Low-cut filter sqrt(1 - exp(-(f / 0.5)^3)), f in Hz (>= 0).
double jma_low_cut_gain(double f);

// The whole filter: the product of the three gains, real (zero phase); 0 at f = 0.
double jma_filter_gain(double f);

// The level a exceeded by |(ax, ay, az)| for a total of 0.3 s: with samples standing for
// intervals of dt, the m-th largest magnitude with m = ceil(0.3 / dt) (all samples when the
// record is shorter). Units of the samples (the filtered acceleration); series of equal length.
double jma_level(std::span<const double> ax, std::span<const double> ay, std::span<const double> az,
                 double dt);

// I = 2 log10(a) + 0.94, a in cm/s^2 (> 0); -infinity for a = 0.
double jma_intensity(double a_gal);

// The intensity as the agency reports it: rounded to two decimals, then cut to one decimal.
// "Cut" is read as rounding down (toward minus infinity), so every reported value v stands for
// the computed values in [v, v + 0.1) after the first rounding, negative ones included
// (-0.55 gives -0.6).
double jma_reported(double intensity);

// The intensity class of a reported intensity: "0" below 0.5, "1" ... "4" by whole steps,
// "5-", "5+", "6-", "6+" by half steps from 4.5, "7" from 6.5.
std::string jma_class(double reported);

}  // namespace duvore::wave
