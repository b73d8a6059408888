// The complex fast Fourier transform of the source functions: unscaled, in place, radix-2,
// decimation in time. For m = 0 ... n - 1:
//   a_out(m) = sum over j of a_in(j) * exp(+i * ind * 2 * pai * j * m / n)
// with pai = 3.141592654 (ten digits, not full precision: the transform reproduces the
// classic routine's numbers, and the ten-digit value cancels in a forward-backward round trip).
#pragma once

#include <complex>
#include <utility>
#include <vector>

#include "model/complex.h"

namespace duvore {

// The ways of evaluating the butterflies. Each performs, for every element, the same IEEE
// operations in the same order as the classic routine, so all give the same numbers to the
// bit: one butterfly at a time in scalar code (any processor); one per 128-bit register, the
// real and imaginary parts side by side (SSE2, every x86-64); four per 256-bit register, real
// and imaginary parts in separate registers (AVX2, chosen at run time where the processor has
// it). No fused multiply-adds in any of them.
enum class FftKernel { scalar, sse2, avx2 };

// Whether this build and this processor can run the kernel.
bool fft_kernel_available(FftKernel kernel);
// "scalar", "sse2" or "avx2", for messages and figures.
const char* fft_kernel_name(FftKernel kernel);

// The kernel a transform uses unless told otherwise: the widest available, or at most the
// baseline of the architecture when the environment variable DUVORE_ISA is "baseline" (for
// comparisons; the numbers are the same either way).
FftKernel default_fft_kernel();

class Fft {
 public:
  // Throws std::invalid_argument unless n is a power of two (n >= 1), or if the kernel is not
  // available.
  explicit Fft(int n) : Fft(n, default_fft_kernel()) {}
  Fft(int n, FftKernel kernel);
  int size() const { return n_; }
  FftKernel kernel() const { return kernel_; }
  // ind = +1 (spectrum to time series) or -1 (time series to spectrum).
  void transform(cplx* a, int ind) const;

 private:
  void swap_elements(cplx* a) const;  // the bit reversal

  int n_;
  FftKernel kernel_;
  std::vector<cplx> twiddle_;  // exp(i * pai * k / kmax) for every stage
  std::vector<cplx> conj_;     // the same for ind = -1: (cos, 0 - sin)
  // For the AVX2 kernel, the twiddles of stages kmax >= 4 as separate parts (twiddle_ and
  // conj_ then keep stages 1 and 2 only).
  std::vector<double> split_re_, split_im_, split_conj_im_;
  // For the AVX2 kernel, which reverses the bits in its first pass: the pairs of tiles, each
  // as r, r' and the blocks reverse(r + j) / 4, reverse(r' + j) / 4.
  std::vector<int> tiles_;
  std::vector<std::pair<int, int>> swaps_;  // the exchanges of the bit reversal, 0-based
};

// The routine in its classic form, one complex exponential per butterfly: the reference the
// table-driven transform is checked against.
void dwvfast(int n, cplx* a, int ind);

}  // namespace duvore
