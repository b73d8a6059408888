// The numerics of the moment-rate synthesis of one sub-fault and set: the target spectrum with
// its random phases, the envelope shaping and the iterations that restore the target
// amplitude, and the spectrum of the resulting series. No I/O; the stage in source.cpp
// orders the draws, runs the sub-faults and writes the side files.
#pragma once

#include <cstdint>
#include <vector>

#include "model/complex.h"
#include "source/fft.h"

namespace duvore {

// The modulus of a complex number as the run-time library forms it: the larger component
// times sqrt(1 + (smaller / larger)^2), or the larger alone when the smaller does not change
// it. Every modulus of the synthesis and of its side files is taken this way.
double modulus(cplx z);

// The omega-squared moment-rate amplitude of Brune (1970) / Aki (1967), 1 / (1 + (f/fc)^2),
// times the high-cut filter of Boore (1983), 1 / sqrt(1 + (f/fmax)^(2 s)): dimensionless, 1 at
// f = 0 when s > 0. f, fc and fmax in Hz.
double moment_rate_amplitude(double f, double fc, double fmax, double fmaxpow);

// The damping of the random phases below fphase: sin^4((f / fphase) * pi / 2), rising from 0
// at f = 0 to 1 at fphase (Hz). Only called for f < fphase.
double phase_damping(double f, double fphase);

// What the spectrum of one sub-fault depends on.
struct SpectrumShape {
  double fc = 0;       // corner frequency (Hz)
  double fmax = 0;     // high-cut frequency (Hz)
  double fmaxpow = 0;  // exponent s of the high-cut filter
};

// One record of the phase side file.
struct PhaseRecord {
  double f = 0;      // frequency (Hz)
  double ran = 0;    // phase after damping (rad)
  double phsav = 0;  // phase envelope (rad)
};

// The target spectrum of the second derivative of the unit moment-rate function,
// -om^2 sa(f) e^(-i ran), for bins k = 0 ... nom at om = k dom (rad/s): one draw of the phase
// stream per bin, bin 0 included, in increasing k. Fills fx[0 ... nom] and the target copy
// fx1[0 ... nom]; when phases is not null it receives the nom + 1 phase records.
void target_spectrum(const SpectrumShape& shape, double dom, int nom, double fphase,
                     std::int32_t& iseed, cplx* fx, cplx* fx1, PhaseRecord* phases);

// The two halves of target_spectrum, for callers that draw several spectra of one shape: the
// amplitudes sa(f) of bins 0 ... nom (what depends on the shape alone), then the spectrum from
// them. target_amplitudes followed by target_spectrum_from gives the bits of target_spectrum.
void target_amplitudes(const SpectrumShape& shape, double dom, int nom, double* sa);

// The high-cut filter of one fmax and exponent over bins 0 ... nom at om = k dom, which
// sub-faults usually share: target_amplitudes with a filter forms it again only when one of
// these differs from the filter's (bit for bit), and gives the bits of the form without one.
class HighCutFilter {
 public:
  bool fits(double fmax, double fmaxpow, double dom, int nom) const;
  void form(double fmax, double fmaxpow, double dom, int nom);
  std::vector<double> values;

 private:
  double fmax_ = 0, fmaxpow_ = 0, dom_ = 0;
};
void target_amplitudes(const SpectrumShape& shape, double dom, int nom, HighCutFilter& filter,
                       double* sa);
void target_spectrum_from(const double* sa, double dom, int nom, double fphase, std::int32_t& iseed,
                          cplx* fx, cplx* fx1, PhaseRecord* phases);

// The theoretical acceleration amplitude sa(f) om^2 for bins k = 0 ... nom (bos of the
// amplitude side files).
void theory_spectrum(const SpectrumShape& shape, double dom, int nom, double* bos);

// Completes a one-sided spectrum of length nfast into the conjugate-symmetric spectrum of a
// real series: element nfast - i becomes the conjugate of element i for i = 1 ... nfast/2 - 1.
// Elements 0 and nfast/2 keep their values; the latter is not made real.
void complete_conjugate(cplx* fx, int nfast);

// Scales the analysed bins k = 0 ... nom by dt and gives each the target modulus |fx1(k)|,
// keeping its phase. A bin whose scaled modulus is exactly 0 has no phase to keep and takes
// the target value fx1(k) itself (so the zero-frequency bin stays 0).
void restore_amplitude(cplx* fx, const cplx* fx1, int nom, double dt);

// From the target spectrum in fx (bins 0 ... nom, fx1 its copy) to the shaped time series
// xr[0 ... nfast - 1], nfast = fft.size(): the synthesis transform divided by dur = nt dt,
// times env; then niter times: analysis, amplitude restoration, synthesis, times root_env.
// fx is used as work space of nfast elements.
void shape_series(const Fft& fft, cplx* fx, const cplx* fx1, double dt, double dur,
                  const double* env, const double* root_env, int niter, double* xr);

// The spectrum the rest of the run uses: the analysis transform of xr (nfast = fft.size()
// samples), conjugated and times dt, for bins 0 ... nfast/2 into spectrum. fx is work space.
void analyse_series(const Fft& fft, const double* xr, double dt, cplx* fx, cplx* spectrum);

}  // namespace duvore
