// Source-to-site distances of a rectangular fault plane, as ground-motion models use them.
//
// Frame: x and y horizontal, z depth (positive downward), all in metres; the strike is measured
// from x toward y (x north, y east, z down). The plane is the program's fault: its origin is the
// corner at the start of the strike on the deepest edge, the length runs along the strike and
// the width runs up-dip, so the plane dips to the right of the strike direction and the hanging
// wall lies on that side.
#pragma once

namespace duvore::gmpe {

struct FaultPlane {
  double x = 0, y = 0, z = 0;  // origin corner (m)
  double strike = 0;           // rad, from x toward y
  double dip = 0;              // rad, 0 < dip <= pi/2
  double length = 0;           // along the strike (m)
  double width = 0;            // up-dip from the origin edge (m)
};

struct Point {
  double x = 0, y = 0, z = 0;  // m, z positive downward
};

// Distances in km, the unit of the ground-motion models.
struct Distances {
  double rrup = 0;  // closest distance to the fault plane
  double rjb = 0;   // closest horizontal distance to the surface projection of the plane
  double rx = 0;    // horizontal distance from the trace of the top edge (extended to infinity
                    // along the strike), perpendicular to the strike; positive on the hanging
                    // wall (the right of the strike), negative on the footwall
  double ry0 = 0;   // horizontal distance beyond the nearer end of the plane, parallel to the
                    // strike; 0 between the two ends
};

// Closed form: the plane is the rectangle O + a s + b u (0 <= a <= length, 0 <= b <= width) with
// s the strike and u the up-dip unit vector; as s and u are orthogonal, the nearest point of the
// rectangle to P takes a and b from the projections of P - O clamped to their ranges, and the
// same holds for the surface projection with the horizontal part of u.
Distances distances(const FaultPlane& plane, const Point& site);

// The four corners of the plane (origin, end of the strike on the deep edge, then the upper
// edge from the end back to the start), x, y, z in m: the outline of the maps, and the top edge
// from which the distance plot's profile starts.
struct Corners {
  double x[4], y[4], z[4];
};
Corners corners(const FaultPlane& plane);

// Depth of the top edge, Ztor (km); negative when the plane reaches above the surface.
double top_depth(const FaultPlane& plane);

// Depth of the centre of the plane (km), the average depth of the fault plane.
double centre_depth(const FaultPlane& plane);

}  // namespace duvore::gmpe
