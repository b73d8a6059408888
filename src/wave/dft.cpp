#include "wave/dft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace duvore::wave {
namespace {

using cd = std::complex<double>;

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// exp(sign * 2 pi i * num / den) with num reduced modulo den first, so that large products
// j*m or k*k do not lose the angle's digits.
cd unit_root(std::int64_t num, std::int64_t den, int sign) {
  num %= den;
  double angle =
      sign * 2.0 * std::numbers::pi * static_cast<double>(num) / static_cast<double>(den);
  return {std::cos(angle), std::sin(angle)};
}

// Iterative radix-2 transform, in place: bit-reversal permutation, then butterflies whose
// twiddles come from one table of the n-th roots of unity (no recurrence, so no drift).
void fft_pow2(std::vector<cd>& a, int sign) {
  const std::size_t n = a.size();
  if (n < 2) return;
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  std::vector<cd> root(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k)
    root[k] = unit_root(static_cast<std::int64_t>(k), static_cast<std::int64_t>(n), sign);
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2, step = n / len;
    for (std::size_t start = 0; start < n; start += len) {
      for (std::size_t k = 0; k < half; ++k) {
        cd u = a[start + k];
        cd v = a[start + k + half] * root[k * step];
        a[start + k] = u + v;
        a[start + k + half] = u - v;
      }
    }
  }
}

}  // namespace

std::vector<cd> dft(std::span<const cd> x, int sign) {
  if (sign != 1 && sign != -1) throw std::invalid_argument("dft: sign must be +1 or -1");
  const std::size_t n = x.size();
  if (n == 0) return {};
  if (is_power_of_two(n)) {
    std::vector<cd> a(x.begin(), x.end());
    fft_pow2(a, sign);
    return a;
  }
  // Bluestein: j*m = (j^2 + m^2 - (m-j)^2) / 2, so with w(k) = exp(sign * pi i k^2 / n)
  //   y(m) = w(m) * sum_j [x(j) w(j)] * conj(w(m - j)),
  // a linear convolution evaluated by power-of-two transforms of length >= 2n - 1.
  // k^2 is reduced modulo 2n before it becomes an angle.
  std::vector<cd> w(n);
  const auto nn = static_cast<std::int64_t>(n);
  for (std::int64_t k = 0; k < nn; ++k) w[k] = unit_root((k * k) % (2 * nn), 2 * nn, sign);
  std::size_t m = 1;
  while (m < 2 * n - 1) m <<= 1;
  std::vector<cd> a(m), b(m);
  for (std::size_t j = 0; j < n; ++j) a[j] = x[j] * w[j];
  b[0] = std::conj(w[0]);
  for (std::size_t k = 1; k < n; ++k) b[k] = b[m - k] = std::conj(w[k]);
  fft_pow2(a, -1);
  fft_pow2(b, -1);
  for (std::size_t i = 0; i < m; ++i) a[i] *= b[i];
  fft_pow2(a, +1);
  std::vector<cd> y(n);
  const double scale = 1.0 / static_cast<double>(m);
  for (std::size_t i = 0; i < n; ++i) y[i] = w[i] * a[i] * scale;
  return y;
}

}  // namespace duvore::wave
