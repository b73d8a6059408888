// A discrete Fourier transform of any length, for turning result spectra into time series.
// A result file may hold any number of frequencies nom, so its series of 2*nom samples need not
// have a power-of-two length; other lengths go through Bluestein's chirp transform. Twiddle
// factors use the full-precision pi.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "model/complex.h"

namespace duvore::wave {

// A transform of one length and direction, with its tables computed once:
//   y(m) = sum over j = 0 ... n-1 of x(j) * exp(sign * 2 pi i j m / n), m = 0 ... n-1,
// unscaled, sign = +1 or -1. Round-off grows like log2(n) * 1e-16 for powers of two and about
// four times that through the chirp transform. const member functions may run on several
// threads at once.
class Dft {
 public:
  // Throws std::invalid_argument for sign other than +-1.
  Dft(std::size_t n, int sign);
  std::size_t size() const { return n_; }
  // Transforms a (of size n) in place.
  void transform(std::vector<cplx>& a) const;

 private:
  std::size_t n_;
  std::vector<cplx> root_;    // power-of-two length m_: exp(sign 2 pi i k / m_)
  std::vector<cplx> iroot_;   // the same with the opposite sign (chirp path)
  std::size_t m_ = 0;         // length of the power-of-two transforms
  std::vector<cplx> chirp_;   // exp(sign pi i k^2 / n), k = 0 ... n-1
  std::vector<cplx> kernel_;  // transform of the conjugate chirp, scaled by 1/m_
};

// One-off transform: Dft(x.size(), sign) applied to a copy of x.
std::vector<cplx> dft(std::span<const cplx> x, int sign);

}  // namespace duvore::wave
