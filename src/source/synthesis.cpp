#include "source/synthesis.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "model/constants.h"
#include "random/ran0.h"

namespace duvore {

using constants::pi;  // 4 atan(1), as the phases were always formed

double modulus(cplx z) {
  double larger = std::fabs(z.real());
  double smaller = std::fabs(z.imag());
  if (smaller > larger) std::swap(larger, smaller);
  if (larger + smaller == larger) return larger;
  const double ratio = smaller / larger;
  return larger * std::sqrt(1.0 + ratio * ratio);
}

namespace {

double corner_factor(double f, double fc) {
  const double ffc = f / fc;
  return 1 / (1 + ffc * ffc);
}

double high_cut(double f, double fmax, double fmaxpow) {
  const double ffmax = f / fmax;
  return 1 / std::sqrt(1 + std::pow(ffmax, fmaxpow + fmaxpow));
}

}  // namespace

double moment_rate_amplitude(double f, double fc, double fmax, double fmaxpow) {
  return corner_factor(f, fc) * high_cut(f, fmax, fmaxpow);
}

double phase_damping(double f, double fphase) {
  const double root = std::sin((f / fphase) * pi / 2.0);
  const double square = root * root;
  return square * square;
}

void target_amplitudes(const SpectrumShape& shape, double dom, int nom, double* sa) {
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    sa[k] = moment_rate_amplitude(f, shape.fc, shape.fmax, shape.fmaxpow);
  }
}

bool HighCutFilter::fits(double fmax, double fmaxpow, double dom, int nom) const {
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  return values.size() == static_cast<std::size_t>(nom) + 1 && same(fmax, fmax_) &&
         same(fmaxpow, fmaxpow_) && same(dom, dom_);
}

void HighCutFilter::form(double fmax, double fmaxpow, double dom, int nom) {
  fmax_ = fmax;
  fmaxpow_ = fmaxpow;
  dom_ = dom;
  values.resize(static_cast<std::size_t>(nom) + 1);
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    values[static_cast<std::size_t>(k)] = high_cut(f, fmax, fmaxpow);
  }
}

void target_amplitudes(const SpectrumShape& shape, double dom, int nom, HighCutFilter& filter,
                       double* sa) {
  if (!filter.fits(shape.fmax, shape.fmaxpow, dom, nom))
    filter.form(shape.fmax, shape.fmaxpow, dom, nom);
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    sa[k] = corner_factor(f, shape.fc) * filter.values[static_cast<std::size_t>(k)];
  }
}

void target_spectrum_from(const double* sa, double dom, int nom, double fphase, std::int32_t& iseed,
                          cplx* fx, cplx* fx1, PhaseRecord* phases) {
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    double ran = 2 * pi * (ran0(iseed) - 0.5);
    double phsav = pi;
    if (f < fphase) {
      const double amp = phase_damping(f, fphase);
      ran = ran * amp;
      phsav = phsav * amp;
    }
    if (phases != nullptr) phases[k] = {f, ran, phsav};
    // (i om)^2 = -om^2 turns the moment-rate spectrum into that of its second derivative.
    const double scale = -(om * om) * sa[k];
    fx[k] = cplx(scale * std::cos(ran), scale * -std::sin(ran));
    fx1[k] = fx[k];
  }
}

void target_spectrum(const SpectrumShape& shape, double dom, int nom, double fphase,
                     std::int32_t& iseed, cplx* fx, cplx* fx1, PhaseRecord* phases) {
  std::vector<double> sa(static_cast<std::size_t>(nom) + 1);
  target_amplitudes(shape, dom, nom, sa.data());
  target_spectrum_from(sa.data(), dom, nom, fphase, iseed, fx, fx1, phases);
}

void theory_spectrum(const SpectrumShape& shape, double dom, int nom, double* bos) {
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    bos[k] = moment_rate_amplitude(f, shape.fc, shape.fmax, shape.fmaxpow) * om * om;
  }
}

void complete_conjugate(cplx* fx, int nfast) {
  for (int i = 1; i < nfast / 2; ++i) fx[nfast - i] = std::conj(fx[i]);
}

namespace {

// The restoration of one bin, the target modulus given.
inline void restore_bin(cplx& x, const cplx& x1, double target, double dt) {
  const cplx scaled(x.real() * dt, x.imag() * dt);
  const double shaped = modulus(scaled);
  if (shaped == 0.0) {
    x = x1;
    return;
  }
  x = cplx(scaled.real() * target / shaped, scaled.imag() * target / shaped);
}

#if defined(__x86_64__)
// modulus() of two numbers in the lanes of re and im: the branches become selections, every
// lane sees the operations modulus() performs on it (the division and root of a lane whose
// smaller part does not count are formed and discarded).
inline __m128d modulus2(__m128d re, __m128d im) {
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d a = _mm_andnot_pd(sign, re), b = _mm_andnot_pd(sign, im);
  const __m128d swap = _mm_cmpgt_pd(b, a);
  const __m128d larger = _mm_or_pd(_mm_and_pd(swap, b), _mm_andnot_pd(swap, a));
  const __m128d smaller = _mm_or_pd(_mm_and_pd(swap, a), _mm_andnot_pd(swap, b));
  const __m128d ratio = _mm_div_pd(smaller, larger);
  const __m128d root = _mm_sqrt_pd(_mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(ratio, ratio)));
  const __m128d full = _mm_mul_pd(larger, root);
  const __m128d alone = _mm_cmpeq_pd(_mm_add_pd(larger, smaller), larger);
  return _mm_or_pd(_mm_and_pd(alone, larger), _mm_andnot_pd(alone, full));
}
#endif

// restore_bin for bins 0 ... nom, two at a time in SSE2 registers on x86-64 (the divisions
// and roots dominate, and wider registers divide no faster per element).
void restore_bins(cplx* fx, const cplx* fx1, const double* target, int nom, double dt) {
  std::ptrdiff_t k = 0;
#if defined(__x86_64__)
  auto* x = reinterpret_cast<double*>(fx);
  const auto* x1 = reinterpret_cast<const double*>(fx1);
  const __m128d step = _mm_set1_pd(dt);
  for (; k + 1 <= nom; k += 2) {
    const __m128d z0 = _mm_loadu_pd(x + 2 * k), z1 = _mm_loadu_pd(x + 2 * k + 2);
    const __m128d re = _mm_mul_pd(_mm_unpacklo_pd(z0, z1), step);
    const __m128d im = _mm_mul_pd(_mm_unpackhi_pd(z0, z1), step);
    const __m128d shaped = modulus2(re, im);
    const __m128d t = _mm_loadu_pd(target + k);
    const __m128d new_re = _mm_div_pd(_mm_mul_pd(re, t), shaped);
    const __m128d new_im = _mm_div_pd(_mm_mul_pd(im, t), shaped);
    const __m128d zero = _mm_cmpeq_pd(shaped, _mm_setzero_pd());
    const __m128d keep0 = _mm_unpacklo_pd(zero, zero), keep1 = _mm_unpackhi_pd(zero, zero);
    const __m128d out0 = _mm_unpacklo_pd(new_re, new_im), out1 = _mm_unpackhi_pd(new_re, new_im);
    _mm_storeu_pd(x + 2 * k, _mm_or_pd(_mm_and_pd(keep0, _mm_loadu_pd(x1 + 2 * k)),
                                       _mm_andnot_pd(keep0, out0)));
    _mm_storeu_pd(x + 2 * k + 2, _mm_or_pd(_mm_and_pd(keep1, _mm_loadu_pd(x1 + 2 * k + 2)),
                                           _mm_andnot_pd(keep1, out1)));
  }
#endif
  for (; k <= nom; ++k) restore_bin(fx[k], fx1[k], target[k], dt);
}

// The target moduli |fx1(k)| of bins 0 ... nom.
std::vector<double> target_moduli(const cplx* fx1, int nom) {
  std::vector<double> target(static_cast<std::size_t>(nom) + 1);
  for (int k = 0; k <= nom; ++k) target[static_cast<std::size_t>(k)] = modulus(fx1[k]);
  return target;
}

}  // namespace

void restore_amplitude(cplx* fx, const cplx* fx1, int nom, double dt) {
  restore_bins(fx, fx1, target_moduli(fx1, nom).data(), nom, dt);
}

namespace {

// The synthesis transform of fx and its real part over the duration, times an envelope.
void synthesise(const Fft& fft, cplx* fx, double dur, const double* envelope, double* xr) {
  const int nfast = fft.size();
  complete_conjugate(fx, nfast);
  fft.transform(fx, +1);
  for (int i = 0; i < nfast; ++i) xr[i] = fx[i].real() / dur * envelope[i];
}

}  // namespace

void shape_series(const Fft& fft, cplx* fx, const cplx* fx1, double dt, double dur,
                  const double* env, const double* root_env, int niter, double* xr) {
  const int nfast = fft.size();
  const int nom = nfast / 2;
  synthesise(fft, fx, dur, env, xr);
  // The target moduli are the same in every pass.
  const std::vector<double> target = target_moduli(fx1, nom);
  // Each pass keeps the phase the envelope gave the signal, restores the target amplitude and
  // shapes again with the root envelope, so that the envelopes of all passes multiply up to
  // about the full envelope.
  for (int iter = 1; iter <= niter; ++iter) {
    for (int i = 0; i < nfast; ++i) fx[i] = cplx(xr[i], 0.0);
    fft.transform(fx, -1);
    restore_bins(fx, fx1, target.data(), nom, dt);
    synthesise(fft, fx, dur, root_env, xr);
  }
}

void analyse_series(const Fft& fft, const double* xr, double dt, cplx* fx, cplx* spectrum) {
  const int nfast = fft.size();
  for (int i = 0; i < nfast; ++i) fx[i] = cplx(xr[i], 0.0);
  fft.transform(fx, -1);
  // The conjugate turns the e^(-i om t) analysis into the e^(+i om t) convention of the run.
  for (int k = 0; k <= nfast / 2; ++k) {
    const cplx c = std::conj(fx[k]);
    spectrum[k] = cplx(c.real() * dt, c.imag() * dt);
  }
}

}  // namespace duvore
