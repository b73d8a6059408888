// Distances from a site to the fault, as ground-motion models use them.
#pragma once

namespace duvore::ensemble {

// The fault plane as the input file gives it: the origin corner is the start of the strike on
// the deepest edge; the length runs along the strike, measured from X toward Y; the width runs
// up-dip. Coordinates in m with z positive downward; angles in rad.
struct FaultPlane {
  double x0 = 0, y0 = 0, z0 = 0;
  double strike = 0, dip = 0;
  double length = 0, width = 0;
};

// The four corners of the plane (origin, end of the strike on the deep edge, then the upper
// edge from the end back to the start), x, y, z in m.
struct Corners {
  double x[4], y[4], z[4];
};
Corners corners(const FaultPlane& f);

// Rupture distance: the shortest distance from (x, y, z) to the fault plane, every sub-fault
// included. The plane is a rectangle with orthonormal axes along the strike and up-dip, so its
// nearest point has the site's coordinates along those axes clamped to the rectangle.
double rupture_distance(const FaultPlane& f, double x, double y, double z);

// Joyner-Boore distance: the shortest horizontal distance from (x, y) to the vertical projection
// of the fault plane (a rectangle of length x width*cos(dip)), 0 above the fault.
double joyner_boore_distance(const FaultPlane& f, double x, double y);

}  // namespace duvore::ensemble
