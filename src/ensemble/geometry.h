// The corners of the fault plane, for the maps. The distances from a site to the fault are the
// ground-motion library's (gmpe/geometry.h), one home for both programs.
#pragma once

#include "gmpe/geometry.h"

namespace duvore::ensemble {

// The fault plane as the input file gives it: the origin corner is the start of the strike on
// the deepest edge; the length runs along the strike, measured from X toward Y; the width runs
// up-dip. Coordinates in m with z positive downward; angles in rad.
using FaultPlane = gmpe::FaultPlane;

// The four corners of the plane (origin, end of the strike on the deep edge, then the upper
// edge from the end back to the start), x, y, z in m.
struct Corners {
  double x[4], y[4], z[4];
};
Corners corners(const FaultPlane& f);

}  // namespace duvore::ensemble
