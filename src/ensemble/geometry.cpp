#include "ensemble/geometry.h"

#include <algorithm>
#include <cmath>

namespace duvore::ensemble {

namespace {

// Unit vectors along the strike and up-dip (as the sub-fault centres are placed: a row at
// horizontal distance d from the origin edge lies at (d sin(strike), -d cos(strike)) and
// d tan(dip) higher).
struct Axes {
  double sx, sy;      // along the strike (horizontal)
  double ux, uy, uz;  // up-dip
};

Axes axes(const FaultPlane& f) {
  const double cs = std::cos(f.strike), ss = std::sin(f.strike);
  const double cd = std::cos(f.dip), sd = std::sin(f.dip);
  return {cs, ss, cd * ss, -cd * cs, -sd};
}

}  // namespace

Corners corners(const FaultPlane& f) {
  const Axes a = axes(f);
  Corners c{};
  const double along[4] = {0, f.length, f.length, 0};
  const double up[4] = {0, 0, f.width, f.width};
  for (int k = 0; k < 4; ++k) {
    c.x[k] = f.x + along[k] * a.sx + up[k] * a.ux;
    c.y[k] = f.y + along[k] * a.sy + up[k] * a.uy;
    c.z[k] = f.z + up[k] * a.uz;
  }
  return c;
}

}  // namespace duvore::ensemble
