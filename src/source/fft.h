// The complex fast Fourier transform of the source functions: unscaled, in place, radix-2,
// decimation in time. For m = 0 ... n - 1:
//   a_out(m) = sum over j of a_in(j) * exp(+i * ind * 2 * pai * j * m / n)
// with pai = 3.141592654 (ten digits, not full precision: the transform reproduces the
// classic routine's numbers, and the ten-digit value cancels in a forward-backward round trip).
#pragma once

#include <complex>
#include <utility>
#include <vector>

namespace duvore {

class Fft {
 public:
  // Throws std::invalid_argument unless n is a power of two (n >= 1).
  explicit Fft(int n);
  int size() const { return n_; }
  // ind = +1 (spectrum to time series) or -1 (time series to spectrum).
  void transform(std::complex<double>* a, int ind) const;

 private:
  int n_;
  std::vector<std::complex<double>> twiddle_;  // exp(i * pai * k / kmax) for every stage
  std::vector<std::pair<int, int>> swaps_;     // the exchanges of the bit reversal, 0-based
};

// The routine in its classic form, one complex exponential per butterfly: the reference the
// table-driven transform is checked against.
void dwvfast(int n, std::complex<double>* a, int ind);

}  // namespace duvore
