// The shared records of a run: everything the input stage reads or the fault model derives and
// the later stages use. Each record is a plain struct named after its record; a Model holds one
// of each, and a Scenario adds what the fault model is built from.
// Indexing is 0-based in code: sub-fault number k (1-based in files and listings) is element
// k - 1 of the per-sub-fault tables, observation point i is element i - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duvore {

// Capacities of the program: the input stage stops a run whose counts exceed them, and every
// stage that guards its own tables uses these numbers. The library itself computes spectra for
// any number of points.
struct Capacities {
  static constexpr int mom = 8211;  // time samples and frequency bins of a spectrum
  static constexpr int mob = 51;    // observation points
  static constexpr int mfl = 203;   // sub-faults
};

// Medium (g/cm^3, m/s, Q at 1 Hz and its frequency exponent).
struct Strc {
  double dens = 0, vp = 0, qp = 0, fp = 0, vs = 0, qs = 0, fs = 0;
};

struct Ntime {
  int nt = 0;  // time samples of a time series
};

struct Time {
  double dt = 0;    // time step (s)
  double tmin = 0;  // minimum period synthesised (s)
};

// Frequency grid: index k stands for angular frequency k * dom.
struct Freq {
  double dom = 0;  // angular-frequency step (rad/s)
  int iom1 = 0;    // first frequency index of the synthesis (1)
  int nom = 0;     // last frequency index
};

struct Iflt {
  int nf = 0;   // sub-faults, nl * nw
  int nl = 0;   // sub-faults along strike
  int nw = 0;   // sub-faults along dip
  int ncf = 0;  // Green's function: 0 complete, 1 far-field P and S, 2 far-field S, 3 far-field P
  int nff = 0;  // F-function: 0 boxcar, otherwise exponential
  int nd = 0;   // small events superposed in each sub-fault
  int nef = 0;  // envelope: 1 Boore, otherwise Sato
};

// Fault: scalars and one entry per sub-fault (sized nf by the input stage).
struct Flt {
  double strike = 0, dip = 0;          // rad
  std::vector<double> rake;            // rad
  double sublength = 0, subwidth = 0;  // m
  std::vector<double> slip;            // m; exactly 0 leaves the sub-fault out of every sum
  double vr = 0;                       // rupture velocity (m/s)
  double tlc = 0;                      // time constant of the F-function (s)
  std::vector<double> fmaxpow;         // exponent of the high-cut filter
  std::vector<double> xs, ys;          // centre (m)
  std::vector<double> tdelay;          // total time delay (s)
  std::vector<double> zs;              // centre depth (m)
  std::vector<double> fc;              // corner frequency (Hz)
  std::vector<double> fmax;            // high-cut frequency (Hz)

  void resize(int nf) {
    for (auto* table : {&rake, &slip, &fmaxpow, &xs, &ys, &tdelay, &zs, &fc, &fmax})
      table->assign(static_cast<std::size_t>(nf), 0.0);
  }
};

// Magnitudes of the whole fault, and the representative sub-fault of the Sato envelope.
struct Smjmw {
  double smj = 0, smw = 0;
  double ssmj = 0;   // Mj of the representative sub-fault (Sato envelope)
  double sxdis = 0;  // its hypocentral distance (m)
};

struct Hypo {
  double xh = 0, yh = 0, zh = 0;  // m
};

// Random-phase control.
struct Nboore {
  int niter = 0;
  std::int32_t iseed = 0;  // state of the phase stream
  int isame = 0;  // the negative seed as read, selecting the same phases for all sub-faults
};

// Observation points (sized nob by the input stage).
struct Obs {
  std::vector<double> xob, yob, zob;  // m
  int nob = 0;

  void resize(int n) {
    for (auto* table : {&xob, &yob, &zob}) table->assign(static_cast<std::size_t>(n), 0.0);
  }
};

struct Radiation {
  double ftr1 = 0, ftr2 = 0;  // transient corner frequencies (Hz)
  double fphase = 0;          // upper limit frequency of the random phases (Hz)
};

struct Sign {
  int isign = 0;  // 1: the imaginary parts of the results are written negated
};

// A point where spectra are computed (m; z is depth, positive downward).
struct Point {
  double x = 0, y = 0, z = 0;
};

struct Model {
  Strc strc;
  Ntime ntime;
  Time time;
  Freq freq;
  Iflt iflt;
  Flt flt;
  Smjmw smjmw;
  Hypo hypo;
  Nboore nboore;
  Obs obs;
  Radiation radiation;
  Sign sign;

  // Observation point iob (0-based) of the input file.
  Point point(int iob) const {
    const auto i = static_cast<std::size_t>(iob);
    return {obs.xob[i], obs.yob[i], obs.zob[i]};
  }
};

// The observation points of the input file, in their order.
inline std::vector<Point> observation_points(const Model& m) {
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(m.obs.nob > 0 ? m.obs.nob : 0));
  for (int iob = 0; iob < m.obs.nob; ++iob) points.push_back(m.point(iob));
  return points;
}

// What the input file gives for the fault beyond the shared records: the fault model is built
// from it, and a realization with another rupture-time seed is built from it again.
struct FaultInput {
  double slength = 0, dwidth = 0;       // fault length and width (m)
  double delay = 0;                     // starting time (s)
  double dtime = 0;                     // width of the random rupture-time perturbation (s)
  std::int32_t idumdtime = 0;           // seed (state) of the rupture-time random stream
  double xflt = 0, yflt = 0, zflt = 0;  // fault origin (m): deepest edge, start of the strike
  std::vector<double> sdrop;            // stress drop per sub-fault (bar)
  double fdsum = 0;                     // sum of the slips, in reading order (m)
};

// What the fault model derives beyond the shared records and the listing shows.
struct FaultSummary {
  double sm0 = 0;    // seismic moment of the whole fault (dyne-cm)
  double fdavg = 0;  // average slip (m)
  int ihyp = 0;      // the hypocentral sub-fault (0-based), whose rupture time is not perturbed
  // Magnitudes of the last sub-fault's element event; the Sato envelope of a fault of one
  // sub-fault takes its Mj.
  double element_smw = 0, element_smj = 0;
};

// A scenario as the input file gives it, with its fault model built.
struct Scenario {
  Model model;
  FaultInput fault;
  FaultSummary summary;
};

}  // namespace duvore
