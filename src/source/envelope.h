// The time envelopes that shape the stochastic source time functions, each with the root
// form used inside the iterations of the synthesis. Pure computations: the stage writes their
// console lines, listing lines and side files.
#pragma once

#include <vector>

#include "model/model.h"

namespace duvore {

// Boore (1983) window of one sub-fault. Sample i (0-based) stands for time i * dt.
struct BooreWindow {
  double tdu = 0;            // source duration 1 / fc (s)
  double tw = 0;             // window length 2 * tdu (s)
  double a = 0;              // scale factor
  double b = 0;              // exponent of t
  double c = 0;              // decay rate (1/s)
  double tdu2 = 0;           // start of the closing taper (s)
  double tdu3 = 0;           // end of the closing taper (s)
  std::vector<double> bov;   // the window
  std::vector<double> bovn;  // its niter-th root, 0 below 1e-10 and everywhere for niter = 0
};

// The window a t^b exp(-c t) of Boore (1983, BSSA 73, eq. 4 with epsilon = 0.2, eta = 0.05),
// of length tw = 2 / fc, peaking near 1 at t = 0.2 tw, closed by a quarter-cosine taper from
// 2 / fc to 3 / fc and 0 beyond. fc in Hz, dt in s; nt samples from t = 0.
BooreWindow boore_window(double fc, double dt, int nt, int niter);

// Sato et al. (1994) envelope, the same for every sub-fault of a run.
struct SatoEnvelope {
  double xxdis = 0;                  // hypocentral distance (km)
  double tta = 0;                    // onset Ta (s)
  double tbta = 0;                   // Tb - Ta (s)
  double tctb = 0;                   // Tc - Tb (s)
  double tdtc = 0;                   // Td - Tc (s)
  double ttb = 0, ttc = 0, ttd = 0;  // Tb, Tc, Td (s)
  double tdu15 = 0;                  // 1.5 Td, end of the closing taper (s)
  double tdu05 = 0;                  // 0.5 Td, length of the closing taper (s)
  std::vector<double> sato;          // the envelope
  std::vector<double> saton;  // its niter-th root, 0 below 1e-10 and everywhere for niter = 0
};

// Envelope of Sato, Kawase and Sato (1994): a parabolic rise over Tb - Ta = 10^(0.229 M -
// 1.112), a plateau of 1 for Tc - Tb = 10^(0.433 M - 1.936), then a decay 10^(-(t - Tc)/(Td -
// Tc)) with Td - Tc = 10^(0.778 log10(R) - 0.34), closed by a quarter-cosine taper from Td to
// 1.5 Td. M is the JMA magnitude, R the hypocentral distance in km (0 gives Td = Tc and an
// envelope that is 0 after Tc); dt in s; nt samples from t = 0.
SatoEnvelope sato_envelope(double magnitude, double xxdis, double dt, int nt, int niter);

// The magnitude and distance (km) the Sato envelope of a run uses: for a single sub-fault its
// element event's Mj (element_smj) and the distance from the hypocentre to `point`
// (observation point 1 in the program), for several sub-faults the representative values read
// with the fault.
struct SatoSource {
  double magnitude = 0;
  double xxdis = 0;
};
SatoSource sato_source(const Model& m, double element_smj, const Point& point);

}  // namespace duvore
