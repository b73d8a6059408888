// Ground-motion time histories from the acceleration spectra of the result file.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <vector>

#include "wave/result_file.h"

namespace duvore::wave {

// Converts a value read from the result file to the ordinary transform convention
// X(w) = integral of x(t) exp(-i w t) dt, in which the time histories are synthesised.
std::complex<double> to_ordinary(std::complex<double> value, SignConvention convention);

// The sampling of the synthesised series: n = 2*nom samples over one period 2 pi / dom, so
// dt = pi / (nom * dom) and the highest frequency in the file, nom*dom, is the Nyquist frequency.
struct TimeGrid {
  int n = 0;      // samples
  double dt = 0;  // s
};
TimeGrid time_grid(int nom, double dom);

// Samples of x(t) = (1 / 2 pi) * integral of H(w) X(w) exp(+i w t) dw at t = j*dt, j = 0 ... n-1,
// where X holds the ordinary-convention spectrum at w = k*dom for k = 1 ... nom (x[k - 1]) and
// H(w) = (i w)^(-order): order 0 gives acceleration (m/s^2 from spectra in m/s), 1 velocity (m/s),
// 2 displacement (m).
// Discretisation: the integral over -nom*dom ... nom*dom becomes the sum over the 2*nom
// harmonics of the period T = 2 pi / dom, with X(-w) = conj(X(w)) for a real signal:
//   x(j dt) = (1/T) * [ 2 Re sum_{k=1}^{nom-1} Y(k) e^{2 pi i jk/n} + Re Y(nom) (-1)^j ],
// Y = H X. Consequences to know: (1) the zero frequency is not in the file, so every series
// has zero mean over T (velocity and displacement are the zero-mean periodic integrals, free of
// the drift a time-domain integration would show); (2) the series is periodic with period T;
// (3) only the real part of the Nyquist harmonic can be represented in n real samples, the
// imaginary part is dropped.
std::vector<double> time_history(std::span<const std::complex<double>> x, double dom, int order);

// The three components (x, y, z) of acceleration, velocity and displacement of one point.
struct Motion {
  TimeGrid grid;
  std::array<std::vector<double>, 3> acc, vel, disp;
};

// Time histories of observation point iob (0-based) of a result file whose imaginary parts
// follow `convention`. Frequency indices below iom1 count as zero.
Motion point_motion(const ResultSpectra& r, int iob, SignConvention convention);

}  // namespace duvore::wave
