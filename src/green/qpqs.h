// Frequency-dependent quality factors of the medium.
#pragma once

#include "model/model.h"

namespace duvore {

struct QualityFactors {
  double qpe = 0;  // Q of P waves at the frequency asked for
  double qse = 0;  // Q of S waves
};

// Q(f) = max(Q0, Q0 * f^n) for P (qp, fp) and S (qs, fs) of the medium, f in Hz (> 0).
// A power law above or below 1 Hz, whichever the sign of the exponent makes it grow, floored at
// the 1 Hz value. Q0 = 0 gives 0, which the Green's function reads as "elastic" through the
// medium's own qp or qs, never through this result.
QualityFactors qpqs(const Strc& strc, double freq);

}  // namespace duvore
