#include "gmpe/geometry.h"

#include <algorithm>
#include <cmath>

namespace duvore::gmpe {

namespace {

constexpr double metres_per_km = 1000;

}  // namespace

Corners corners(const FaultPlane& f) {
  // Along the strike (cs, ss, 0) and up-dip (cd ss, -cd cs, -sd), as in distances below.
  const double cs = std::cos(f.strike), ss = std::sin(f.strike);
  const double cd = std::cos(f.dip), sd = std::sin(f.dip);
  Corners c{};
  const double along[4] = {0, f.length, f.length, 0};
  const double up[4] = {0, 0, f.width, f.width};
  for (int k = 0; k < 4; ++k) {
    c.x[k] = f.x + along[k] * cs + up[k] * (cd * ss);
    c.y[k] = f.y + along[k] * ss + up[k] * (-cd * cs);
    c.z[k] = f.z + up[k] * (-sd);
  }
  return c;
}

Distances distances(const FaultPlane& f, const Point& p) {
  const double cs = std::cos(f.strike), ss = std::sin(f.strike);
  const double cd = std::cos(f.dip), sd = std::sin(f.dip);
  // Strike s = (cs, ss, 0); up-dip u = (cd ss, -cd cs, -sd): up-dip moves to the left of the
  // strike and up, as the program places the rows of sub-faults.
  const double dx = p.x - f.x, dy = p.y - f.y, dz = p.z - f.z;
  const double along = dx * cs + dy * ss;      // P - O along the strike
  const double across = dx * ss - dy * cs;     // horizontal, toward the up-dip side
  const double updip = across * cd - dz * sd;  // P - O along u
  const double a = std::clamp(along, 0.0, f.length);
  const double b = std::clamp(updip, 0.0, f.width);
  // P minus the nearest point O + a s + b u.
  const double ex = dx - a * cs - b * cd * ss;
  const double ey = dy - a * ss + b * cd * cs;
  const double ez = dz + b * sd;

  // The surface projection spans 0 ... width cos(dip) across the strike.
  const double span = f.width * cd;
  const double ga = along - a;
  const double gc = across - std::clamp(across, 0.0, span);

  Distances d;
  d.rrup = std::sqrt(ex * ex + ey * ey + ez * ez) / metres_per_km;
  d.rjb = std::sqrt(ga * ga + gc * gc) / metres_per_km;
  d.rx = (span - across) / metres_per_km;  // from the top-edge trace toward the down-dip side
  d.ry0 = std::max({0.0, -along, along - f.length}) / metres_per_km;
  return d;
}

double top_depth(const FaultPlane& f) { return (f.z - f.width * std::sin(f.dip)) / metres_per_km; }

double centre_depth(const FaultPlane& f) {
  return (f.z - 0.5 * f.width * std::sin(f.dip)) / metres_per_km;
}

}  // namespace duvore::gmpe
