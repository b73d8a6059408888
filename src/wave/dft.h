// A discrete Fourier transform of any length, for turning result spectra into time series.
// A result file may hold any number of frequencies nom, so its series of 2*nom samples need not
// have a power-of-two length; other lengths go through Bluestein's chirp transform. Twiddle
// factors use the full-precision pi.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/complex.h"
#include "model/isa.h"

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

// A power-of-two transform on separate arrays of real and imaginary parts that gives Dft's
// doubles to the bit: the same radix-2 butterflies with the same twiddles, each output formed by
// the same operations in the same order, in loops over whole vectors (built for the baseline
// instruction set and, chosen at run time, for AVX2 and AVX-512; no fused multiply-adds;
// DUVORE_ISA=baseline or avx2 caps the choice). One difference: where Dft's complex product
// gives NaN in both parts it takes the library's route for infinities, which this does not, so
// a caller that finds a NaN in the output must take Dft's result instead (has_nan).
class SplitFft {
 public:
  // Throws std::invalid_argument for n not a power of two or sign other than +-1.
  SplitFft(std::size_t n, int sign);
  std::size_t size() const { return n_; }
  // Transforms re[0 ... n-1] + i im[0 ... n-1] in place.
  void transform(double* re, double* im) const;
  // The same for input already in bit-reversed order: element j of the input at reversed()[j]
  // (so that a caller who forms the input puts each value in its place at once).
  void transform_reversed(double* re, double* im) const;
  const std::uint32_t* reversed() const { return reversed_.data(); }

 private:
  std::size_t n_;
  std::vector<std::uint32_t> reversed_;  // the bit-reversal permutation
  std::vector<double> wr_, wi_;          // the twiddles of stage h at [h - 1, 2h - 1)
  Isa isa_ = Isa::baseline;
};

// Whether any of re[0 ... n-1], im[0 ... n-1] is NaN.
bool has_nan(const double* re, const double* im, std::size_t n);

// One-off transform: Dft(x.size(), sign) applied to a copy of x.
std::vector<cplx> dft(std::span<const cplx> x, int sign);

}  // namespace duvore::wave
