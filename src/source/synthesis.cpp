#include "source/synthesis.h"

#include <cmath>
#include <utility>

#include "source/ran0.h"

namespace duvore {

namespace {

const double pi = 4.0 * std::atan(1.0);

}  // namespace

double modulus(cplx z) {
  double larger = std::fabs(z.real());
  double smaller = std::fabs(z.imag());
  if (smaller > larger) std::swap(larger, smaller);
  if (larger + smaller == larger) return larger;
  const double ratio = smaller / larger;
  return larger * std::sqrt(1.0 + ratio * ratio);
}

double moment_rate_amplitude(double f, double fc, double fmax, double fmaxpow) {
  const double ffc = f / fc;
  const double s = 1 / (1 + ffc * ffc);
  const double ffmax = f / fmax;
  const double p = 1 / std::sqrt(1 + std::pow(ffmax, fmaxpow + fmaxpow));
  return s * p;
}

double phase_damping(double f, double fphase) {
  const double root = std::sin((f / fphase) * pi / 2.0);
  const double square = root * root;
  return square * square;
}

void target_spectrum(const SpectrumShape& shape, double dom, int nom, double fphase,
                     std::int32_t& iseed, cplx* fx, cplx* fx1, PhaseRecord* phases) {
  for (int k = 0; k <= nom; ++k) {
    const double om = static_cast<double>(k) * dom;
    const double f = om / (pi + pi);
    const double sa = moment_rate_amplitude(f, shape.fc, shape.fmax, shape.fmaxpow);
    double ran = 2 * pi * (ran0(iseed) - 0.5);
    double phsav = pi;
    if (f < fphase) {
      const double amp = phase_damping(f, fphase);
      ran = ran * amp;
      phsav = phsav * amp;
    }
    if (phases != nullptr) phases[k] = {f, ran, phsav};
    // (i om)^2 = -om^2 turns the moment-rate spectrum into that of its second derivative.
    const double scale = -(om * om) * sa;
    fx[k] = cplx(scale * std::cos(ran), scale * -std::sin(ran));
    fx1[k] = fx[k];
  }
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

void restore_amplitude(cplx* fx, const cplx* fx1, int nom, double dt) {
  for (int k = 0; k <= nom; ++k) {
    const cplx scaled(fx[k].real() * dt, fx[k].imag() * dt);
    const double shaped = modulus(scaled);
    if (shaped == 0.0) {
      fx[k] = fx1[k];
      continue;
    }
    const double target = modulus(fx1[k]);
    fx[k] = cplx(scaled.real() * target / shaped, scaled.imag() * target / shaped);
  }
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
  // Each pass keeps the phase the envelope gave the signal, restores the target amplitude and
  // shapes again with the root envelope, so that the envelopes of all passes multiply up to
  // about the full envelope.
  for (int iter = 1; iter <= niter; ++iter) {
    for (int i = 0; i < nfast; ++i) fx[i] = cplx(xr[i], 0.0);
    fft.transform(fx, -1);
    restore_amplitude(fx, fx1, nom, dt);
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
