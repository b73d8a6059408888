// The F-function: the spectrum of the ND small events superposed in one sub-fault, relative to
// one of them.
#pragma once

#include "model/complex.h"

namespace duvore {

// sin(omtd) / omtd for the boxcar form, with its limit 1 at omtd = 0 (tlc = 0: all the small
// events at once) in place of 0/0.
double boxcar_sinc(double omtd);

// F(omega) with omtd = omega * tlc (rad), snf = ND and sinc = boxcar_sinc(omtd); exp(+i omega t)
// convention. The first small event at the sub-fault's own time, the other ND - 1 spread after
// it: nff = 0 uniformly over 2 tlc (unit-area boxcar, F = 1 + (ND - 1) sinc exp(i omtd)),
// otherwise by the unit-area decay exp(-t/tlc)/tlc (F = 1 + (ND - 1)/(1 - i omtd)).
// F tends to ND as omega tlc -> 0 and to 1 as omega tlc -> infinity; ND = 1 gives 1.
cplx ffunction(int nff, double snf, double omtd, double sinc);

}  // namespace duvore
