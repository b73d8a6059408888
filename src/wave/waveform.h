// Ground-motion time histories from the acceleration spectra of the result file.
#pragma once

#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gmpe/model.h"
#include "model/complex.h"
#include "wave/corrections.h"
#include "wave/dft.h"
#include "wave/result_file.h"

namespace duvore::wave {

// Converts a value read from the result file to the ordinary transform convention
// X(w) = integral of x(t) exp(-i w t) dt, in which the time histories are synthesised.
cplx to_ordinary(cplx value, SignConvention convention);

// The sampling of the synthesised series: n = 2*nom samples over one period 2 pi / dom, so
// dt = pi / (nom * dom) and the highest frequency in the file, nom*dom, is the Nyquist frequency.
struct TimeGrid {
  int n = 0;      // samples
  double dt = 0;  // s
};
TimeGrid time_grid(int nom, double dom);

// Turns half spectra (k = 1 ... nom at index k - 1, ordinary convention) into real series of
// 2*nom samples:
//   x(j dt) = (1/T) * [ 2 Re sum_{k=1}^{nom-1} X(k) e^{2 pi i jk/n} + Re X(nom) (-1)^j ],
// T = 2 pi / dom, the Riemann sum of x(t) = (1 / 2 pi) * integral of X(w) exp(+i w t) dw over
// -nom*dom ... nom*dom with X(-w) = conj(X(w)) for a real signal, so a spectrum in m/s (the
// continuous transform of an acceleration in m/s^2) gives m/s^2. Consequences: (1) the zero
// frequency is not in the file and is taken as zero, so every series has zero mean over T;
// (2) the series is periodic with period T; (3) only the real part of the Nyquist harmonic can
// be represented in n real samples, its imaginary part is dropped.
// Two series share one complex transform (the second as the imaginary part).
class Synthesis {
 public:
  Synthesis(int nom, double dom);
  TimeGrid grid() const { return grid_; }
  // out[i] = series of spectra[i]; every spectrum has nom values.
  std::vector<std::vector<double>> series(const std::vector<std::vector<cplx>>& spectra) const;

 private:
  int nom_;
  double dom_;
  TimeGrid grid_;
  Dft inverse_;
};

// The spectra of observation point iob (0-based), in the ordinary convention, times the gain
// of the corrections: [c][k - 1] for component c = x, y, z and k = 1 ... nom; indices below
// iom1 are zero.
std::array<std::vector<cplx>, 3> point_spectra(const ResultSpectra& r, int iob,
                                               SignConvention convention,
                                               const Corrections& corrections);

// The three components (x, y, z) of one point, in SI units: acceleration (m/s^2), velocity
// (m/s) and displacement (m), integrated in the frequency domain (division by i w, so velocity
// and displacement are the zero-mean periodic integrals, free of baseline drift), and the
// acceleration through the JMA intensity filter (m/s^2).
struct Motion {
  TimeGrid grid;
  std::array<std::vector<double>, 3> acc, vel, disp, jma;
};
Motion synthesise(const std::array<std::vector<cplx>, 3>& spectra, double dom,
                  const Synthesis& synthesis);

// Convenience for a single point: point_spectra, then synthesise with a plan of its own.
Motion point_motion(const ResultSpectra& r, int iob, SignConvention convention,
                    const Corrections& corrections = {});

// Time histories processed the way recorded accelerograms are, so that velocity and
// displacement start at rest instead of being the periodic integrals above:
//  1. the acceleration of the file's spectra (uncorrected, ordinary convention) is synthesised
//     as above, n = 2 nom samples of the run's time step dt;
//  2. with a high-pass filter, which takes out the zero frequency anyway, the level of the
//     start (the mean over the first 1 %) is subtracted, so that long-period motion that is not
//     quiet at the start leaves no edge; then the record is tapered with half-cosine (Hann)
//     ramps over the first 1 % and the last 5 % of the record (the start is kept short, for early
//     arrivals; the end is coda) and padded with zeros to N samples, N the smallest power of two of
//     at least 2 n and of at least n + 6 / (fc dt) for a high-pass corner fc (the pad of Boore,
//     2005, for a zero-phase Butterworth filter of order 4), at most 16 n;
//  3. the corrections are applied as real gains at the N frequencies of the padded record, and
//     the JMA filter to a copy;
//  4. velocity and displacement are integrated exactly for the band-limited padded record, from
//     rest in the middle of the pad (the padded record is periodic, so that is before the start
//     of the record, as far from it as from its end): with a the corrected acceleration, abar
//     its mean over the padded length, v_p, d_p its zero-mean periodic integrals (division by
//     i w) and tau the time since the rest point,
//       v = v_p - v_p(rest) + abar tau,  d = d_p - d_p(rest) - v_p(rest) tau + abar tau^2 / 2;
//     a static offset of the displacement is kept. Velocity and displacement start at rest when
//     the corrected acceleration does (before the first arrival); a zero-phase high-pass filter
//     whose precursor reaches before the start of the record makes them start moving already;
//  5. all series are cut back to the record's n samples.
// Buffers of RecordSynthesis::motion_into, sized by RecordSynthesis::workspace once per thread.
struct RecordWorkspace {
  std::array<std::vector<cplx>, 3> spectra;  // the input: [c][k - 1], k = 1 ... nom
  std::vector<double> re, im;  // one transform of the padded length (or of the record's)
  std::array<std::vector<double>, 3> ar, ai;  // the corrected half spectra, k = 0 ... N/2
  std::vector<double> half;  // two series' half spectra side by side: re, im, re, im at 4 k
};

// Observation point iob's (0-based) spectra as read, without corrections, into ws.spectra
// (zero below iom1): the input of RecordSynthesis::motion_into.
void load_point_spectra(const ResultSpectra& r, int iob, RecordWorkspace& ws);

// The transforms of a record length, which do not depend on the corrections: built once and
// shared by the RecordSynthesis objects of that length (a scenario's, the kappa fit's).
struct RecordTransforms {
  // Throws std::invalid_argument for nom < 1 or dt <= 0.
  RecordTransforms(int nom, double dt, int big_n);
  int nom, big_n;
  double dt;
  Synthesis periodic;                      // the record's acceleration, n = 2 nom samples
  std::vector<double> taper;               // n weights
  Dft forward, inverse;                    // of the padded length N
  std::optional<SplitFft> split_periodic;  // when n is a power of two
  SplitFft split_forward, split_inverse;
};

class RecordSynthesis {
 public:
  // Throws std::invalid_argument for nom < 1 or dt <= 0. `shared`: the transforms of a record
  // synthesis of the same nom, dt and padded length, taken instead of new ones (others are not
  // taken).
  RecordSynthesis(int nom, double dt, const Corrections& corrections,
                  std::shared_ptr<const RecordTransforms> shared = nullptr);
  const std::shared_ptr<const RecordTransforms>& transforms() const { return transforms_; }
  TimeGrid grid() const { return {n_, dt_}; }
  int padded_length() const { return big_n_; }
  // spectra[c][k - 1], k = 1 ... nom, ordinary convention, without corrections.
  Motion motion(const std::array<std::vector<cplx>, 3>& spectra) const;
  // The same doubles as motion(ws.spectra), into m, with no allocation once ws (from
  // workspace()) and m have been used: transforms on split arrays (SplitFft), the divisions by
  // i w and -w^2 written out as the library's complex division evaluates them for those
  // divisors, and of the twelve series only the samples the motion uses. Falls back to motion()
  // where the written-out forms could part from it (values beyond 1e290, a NaN).
  void motion_into(RecordWorkspace& ws, Motion& m) const;
  RecordWorkspace workspace() const;

 private:
  // The steps of motion_into (record_split.cpp).
  bool split_motion(RecordWorkspace& ws, Motion& m) const;
  bool periodic_acceleration(RecordWorkspace& ws, Motion& m) const;
  bool corrected_spectra(RecordWorkspace& ws, const Motion& m) const;
  void half_spectrum(const RecordWorkspace& ws, int s, double* h) const;
  bool twelve_series(RecordWorkspace& ws, Motion& m, std::array<double, 3>& vr,
                     std::array<double, 3>& dr) const;

  int nom_, n_, big_n_;
  double dt_;
  bool start_level_;   // subtract the level of the start (with a high-pass filter)
  int level_samples_;  // the samples of the start's level
  std::shared_ptr<const RecordTransforms> transforms_;
  std::vector<double> gain_, jma_gain_;  // at j / (N dt), j = 0 ... N / 2
};

// The record of one point: point_spectra without corrections, then RecordSynthesis.
Motion record_motion(const ResultSpectra& r, int iob, SignConvention convention, double dt,
                     const Corrections& corrections = {});

// Units of the outputs. Computations are in SI; values are scaled when written.
enum class Units { m, gal, g };

// Standard gravity (m/s^2), CGPM 1901, as the models take it.
using gmpe::standard_gravity;

struct UnitScale {
  double acc, vel, disp;  // factors from m/s^2, m/s, m
  const char *acc_name, *vel_name, *disp_name;
};
// m: m/s2, m/s, m; gal: cm/s2, cm/s, cm; g: g, cm/s, cm (the custom of strong-motion databases).
UnitScale unit_scale(Units units);

}  // namespace duvore::wave
