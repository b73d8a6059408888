/*
 * Evaluates the F-function of a sub-fault's small events; the sinc helper gives the boxcar form
 * its zero limit.
 */
#include "green/ffunction.h"

#include <cmath>

namespace duvore {

double boxcar_sinc(double omtd) { return omtd == 0 ? 1.0 : std::sin(omtd) / omtd; }

cplx ffunction(int nff, double snf, double omtd, double sinc) {
  const cplx cpx(0, 1);
  if (nff == 0) return 1.0 + (snf - 1) * sinc * std::exp(cpx * omtd);
  return 1.0 + (snf - 1) / (1.0 - cpx * omtd);
}

}  // namespace duvore
