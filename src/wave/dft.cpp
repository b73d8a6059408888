#include "wave/dft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace duvore::wave {
namespace {

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// exp(sign * 2 pi i * num / den) with num reduced modulo den first, so that large products
// j*m or k*k do not lose the angle's digits.
cplx unit_root(std::int64_t num, std::int64_t den, int sign) {
  num %= den;
  double angle =
      sign * 2.0 * std::numbers::pi * static_cast<double>(num) / static_cast<double>(den);
  return {std::cos(angle), std::sin(angle)};
}

std::vector<cplx> root_table(std::size_t n, int sign) {
  std::vector<cplx> root(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k)
    root[k] = unit_root(static_cast<std::int64_t>(k), static_cast<std::int64_t>(n), sign);
  return root;
}

// Iterative radix-2 transform of a[0 ... n-1], in place: bit-reversal permutation, then
// butterflies whose twiddles come from one table of the n-th roots of unity (no recurrence, so
// no drift).
void fft_pow2(cplx* a, std::size_t n, const std::vector<cplx>& root) {
  if (n < 2) return;
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2, step = n / len;
    for (std::size_t start = 0; start < n; start += len) {
      for (std::size_t k = 0; k < half; ++k) {
        cplx u = a[start + k];
        cplx v = a[start + k + half] * root[k * step];
        a[start + k] = u + v;
        a[start + k + half] = u - v;
      }
    }
  }
}

}  // namespace

Dft::Dft(std::size_t n, int sign) : n_(n) {
  if (sign != 1 && sign != -1) throw std::invalid_argument("Dft: sign must be +1 or -1");
  if (n == 0) return;
  if (is_power_of_two(n)) {
    root_ = root_table(n, sign);
    return;
  }
  // Bluestein: j*m = (j^2 + m^2 - (m-j)^2) / 2, so with w(k) = exp(sign * pi i k^2 / n)
  //   y(m) = w(m) * sum_j [x(j) w(j)] * conj(w(m - j)),
  // a linear convolution evaluated by power-of-two transforms of length m_ >= 2n - 1.
  // k^2 is reduced modulo 2n before it becomes an angle.
  const auto nn = static_cast<std::int64_t>(n);
  chirp_.resize(n);
  for (std::int64_t k = 0; k < nn; ++k) chirp_[k] = unit_root((k * k) % (2 * nn), 2 * nn, sign);
  m_ = 1;
  while (m_ < 2 * n - 1) m_ <<= 1;
  root_ = root_table(m_, -1);
  iroot_ = root_table(m_, +1);
  kernel_.assign(m_, cplx{});
  kernel_[0] = std::conj(chirp_[0]);
  for (std::size_t k = 1; k < n; ++k) kernel_[k] = kernel_[m_ - k] = std::conj(chirp_[k]);
  fft_pow2(kernel_.data(), m_, root_);
  const double scale = 1.0 / static_cast<double>(m_);
  for (cplx& v : kernel_) v *= scale;
}

void Dft::transform(std::vector<cplx>& a) const {
  if (a.size() != n_) throw std::invalid_argument("Dft: wrong length");
  if (n_ == 0) return;
  if (chirp_.empty()) {
    fft_pow2(a.data(), n_, root_);
    return;
  }
  std::vector<cplx> b(m_);
  for (std::size_t j = 0; j < n_; ++j) b[j] = a[j] * chirp_[j];
  fft_pow2(b.data(), m_, root_);
  for (std::size_t i = 0; i < m_; ++i) b[i] *= kernel_[i];
  fft_pow2(b.data(), m_, iroot_);
  for (std::size_t i = 0; i < n_; ++i) a[i] = chirp_[i] * b[i];
}

std::vector<cplx> dft(std::span<const cplx> x, int sign) {
  Dft plan(x.size(), sign);
  std::vector<cplx> a(x.begin(), x.end());
  plan.transform(a);
  return a;
}

}  // namespace duvore::wave

namespace duvore::wave {
namespace {

// The butterfly of fft_pow2 on the pair a[k], b[k] = a[k + h] with the twiddle (cr, ci): the
// product is the complex product's (xr wr - xi wi, xr wi + xi wr), then u + v, u - v.
[[gnu::always_inline]] inline void butterfly(double* __restrict ar, double* __restrict ai,
                                             double* __restrict br, double* __restrict bi,
                                             double cr, double ci) {
  const double xr = *br, xi = *bi;
  const double vr = xr * cr - xi * ci;
  const double vi = xr * ci + xi * cr;
  const double ur = *ar, ui = *ai;
  *ar = ur + vr;
  *ai = ui + vi;
  *br = ur - vr;
  *bi = ui - vi;
}

// The stage of half length h known at compile time (1, 2, 4: shorter than a vector register),
// so that the compiler lays several blocks side by side.
template <std::size_t h>
[[gnu::always_inline]] inline void short_stage(double* __restrict re, double* __restrict im,
                                               std::size_t n, const double* __restrict cr,
                                               const double* __restrict ci) {
  for (std::size_t start = 0; start < n; start += 2 * h)
    for (std::size_t k = 0; k < h; ++k)
      butterfly(re + start + k, im + start + k, re + start + h + k, im + start + h + k, cr[k],
                ci[k]);
}

// The butterflies of fft_pow2 stage by stage: for the stage of half length h, every block of
// 2h holds u = a[k] and v = a[k + h] * w_h[k], and becomes u + v, u - v.
inline void split_stages(double* __restrict re, double* __restrict im, std::size_t n,
                         const double* __restrict wr, const double* __restrict wi) {
  if (n >= 2) short_stage<1>(re, im, n, wr, wi);
  if (n >= 4) short_stage<2>(re, im, n, wr + 1, wi + 1);
  if (n >= 8) short_stage<4>(re, im, n, wr + 3, wi + 3);
  for (std::size_t h = 8; h < n; h <<= 1) {
    const double* cr = wr + (h - 1);
    const double* ci = wi + (h - 1);
    for (std::size_t start = 0; start < n; start += 2 * h) {
      double* __restrict ar = re + start;
      double* __restrict ai = im + start;
      double* __restrict br = re + start + h;
      double* __restrict bi = im + start + h;
      for (std::size_t k = 0; k < h; ++k) {
        const double xr = br[k], xi = bi[k];
        const double vr = xr * cr[k] - xi * ci[k];
        const double vi = xr * ci[k] + xi * cr[k];
        const double ur = ar[k], ui = ai[k];
        ar[k] = ur + vr;
        ai[k] = ui + vi;
        br[k] = ur - vr;
        bi[k] = ui - vi;
      }
    }
  }
}

void split_stages_baseline(double* re, double* im, std::size_t n, const double* wr,
                           const double* wi) {
  split_stages(re, im, n, wr, wi);
}

#if defined(__x86_64__)
#define DUVORE_SPLIT_X86 1
__attribute__((target("avx2"))) void split_stages_avx2(double* re, double* im, std::size_t n,
                                                       const double* wr, const double* wi) {
  split_stages(re, im, n, wr, wi);
}
__attribute__((target("avx512f,prefer-vector-width=512"))) void split_stages_avx512(
    double* re, double* im, std::size_t n, const double* wr, const double* wi) {
  split_stages(re, im, n, wr, wi);
}
#else
#define DUVORE_SPLIT_X86 0
#endif

}  // namespace

SplitFft::SplitFft(std::size_t n, int sign) : n_(n), isa_(vector_isa()) {
  if (sign != 1 && sign != -1) throw std::invalid_argument("SplitFft: sign must be +1 or -1");
  if (!is_power_of_two(n) || n > (std::size_t{1} << 31))
    throw std::invalid_argument("SplitFft: the length must be a power of two");
  const std::vector<cplx> root = root_table(n, sign);
  for (std::size_t h = 1; h < n; h <<= 1) {
    const std::size_t step = n / (2 * h);
    for (std::size_t k = 0; k < h; ++k) {
      wr_.push_back(root[k * step].real());
      wi_.push_back(root[k * step].imag());
    }
  }
  reversed_.assign(n, 0);
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    reversed_[i] = static_cast<std::uint32_t>(j);
  }
}

void SplitFft::transform(double* re, double* im) const {
  for (std::size_t i = 0; i < n_; ++i)
    if (i < reversed_[i]) {
      std::swap(re[i], re[reversed_[i]]);
      std::swap(im[i], im[reversed_[i]]);
    }
  transform_reversed(re, im);
}

void SplitFft::transform_reversed(double* re, double* im) const {
#if DUVORE_SPLIT_X86
  if (isa_ == Isa::avx512) return split_stages_avx512(re, im, n_, wr_.data(), wi_.data());
  if (isa_ == Isa::avx2) return split_stages_avx2(re, im, n_, wr_.data(), wi_.data());
#endif
  split_stages_baseline(re, im, n_, wr_.data(), wi_.data());
}

bool has_nan(const double* re, const double* im, std::size_t n) {
  bool nan = false;
  for (std::size_t j = 0; j < n; ++j) nan |= (re[j] != re[j]) | (im[j] != im[j]);
  return nan;
}

}  // namespace duvore::wave
