// A discrete Fourier transform of any length, for turning result spectra into time series.
// The result file may have any number of frequencies, so its time series need not have a
// power-of-two length; lengths that are not powers of two go through Bluestein's chirp
// transform. Twiddle factors use the full-precision pi.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace duvore::wave {

// Returns y(m) = sum over j = 0 ... n-1 of x(j) * exp(sign * 2 pi i j m / n), m = 0 ... n-1,
// unscaled, n = x.size() >= 0; sign is +1 or -1. Round-off grows like log2(n) * 1e-16 for
// powers of two and about four times that through the chirp transform.
std::vector<std::complex<double>> dft(std::span<const std::complex<double>> x, int sign);

}  // namespace duvore::wave
