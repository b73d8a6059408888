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
    c.x[k] = f.x0 + along[k] * a.sx + up[k] * a.ux;
    c.y[k] = f.y0 + along[k] * a.sy + up[k] * a.uy;
    c.z[k] = f.z0 + up[k] * a.uz;
  }
  return c;
}

double rupture_distance(const FaultPlane& f, double x, double y, double z) {
  const Axes a = axes(f);
  const double dx = x - f.x0, dy = y - f.y0, dz = z - f.z0;
  const double s = std::clamp(dx * a.sx + dy * a.sy, 0.0, f.length);
  const double u = std::clamp(dx * a.ux + dy * a.uy + dz * a.uz, 0.0, f.width);
  const double ex = dx - (s * a.sx + u * a.ux);
  const double ey = dy - (s * a.sy + u * a.uy);
  const double ez = dz - u * a.uz;
  return std::sqrt(ex * ex + ey * ey + ez * ez);
}

double joyner_boore_distance(const FaultPlane& f, double x, double y) {
  const Axes a = axes(f);
  const double dx = x - f.x0, dy = y - f.y0;
  // Horizontal axes: along the strike, and across it toward the up-dip edge's projection.
  const double along = dx * a.sx + dy * a.sy;
  const double across = dx * a.sy - dy * a.sx;
  const double depth_extent = f.width * std::cos(f.dip);
  const double ea = along - std::clamp(along, 0.0, f.length);
  const double ec = across - std::clamp(across, 0.0, depth_extent);
  return std::sqrt(ea * ea + ec * ec);
}

}  // namespace duvore::ensemble
