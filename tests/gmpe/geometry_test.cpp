#include "gmpe/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace duvore::gmpe {
namespace {

constexpr double deg = std::numbers::pi / 180;

struct Case {
  const char* name;
  Point site;
  Distances want;  // km
};

void expect_distances(const FaultPlane& plane, const Case& c) {
  SCOPED_TRACE(c.name);
  const Distances d = distances(plane, c.site);
  // Hand-worked values are given to 1 mm.
  EXPECT_NEAR(d.rrup, c.want.rrup, 1e-6);
  EXPECT_NEAR(d.rjb, c.want.rjb, 1e-6);
  EXPECT_NEAR(d.rx, c.want.rx, 1e-6);
  EXPECT_NEAR(d.ry0, c.want.ry0, 1e-6);
}

// A vertical fault along x (strike 0), 20 km long, from 10 km up to 2 km depth. Its surface
// projection is the segment y = 0, 0 <= x <= 20 km; Rx is measured to the right of the strike
// (+y is the right when facing +x, with z down).
TEST(Distances, VerticalFault) {
  const FaultPlane plane{0, 0, 10000, 0, 90 * deg, 20000, 8000};
  const Case cases[] = {
      // Beside the middle, on the right: 5 km across, the top edge 2 km down.
      {"beside", {10000, 5000, 0}, {std::sqrt(29.0), 5, 5, 0}},
      // Beyond the start of the strike, on the left: 3 km back and 4 km across.
      {"beyond the start", {-3000, -4000, 0}, {std::sqrt(29.0), 5, -4, 3}},
      // Beyond the far end: 6 km past it, on the trace.
      {"beyond the end", {26000, 0, 0}, {std::sqrt(40.0), 6, 0, 6}},
      // Below the bottom edge: 2 km under it.
      {"below", {5000, 0, 12000}, {2, 0, 0, 0}},
      // Inside the plane.
      {"on the plane", {7000, 0, 4000}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) expect_distances(plane, c);
  EXPECT_NEAR(top_depth(plane), 2, 1e-12);
  EXPECT_NEAR(centre_depth(plane), 6, 1e-12);
}

// A fault striking along +y (strike 90 degrees, toward the east), dipping 30 degrees, 30 km long
// and 20 km wide, its deepest edge at 15 km along x = 0. Up-dip runs toward +x: the top edge is
// at 5 km depth and its trace at x = 20 cos 30 = 17.3205 km; the plane dips toward -x (the right
// of the strike), so the hanging wall is x < 17.3205 km. Under a surface point above the plane
// at x, the plane lies (15 - x tan 30) km deep and the distance is that times cos 30.
TEST(Distances, DippingFault) {
  const FaultPlane plane{0, 0, 15000, 90 * deg, 30 * deg, 30000, 20000};
  const double trace = 20 * std::cos(30 * deg);  // 17.3205 km
  const double above = 10 * std::cos(30 * deg);  // the plane 10 km down under x = 8.66 km
  const Case cases[] = {
      // Hanging wall, above the middle: x = 8.66 km, the plane 10 km below.
      {"hanging wall above the plane",
       {8660.254037844386, 15000, 0},
       {above, 0, trace - 8.660254037844386, 0}},
      // Footwall, 7.68 km beyond the trace: nearest is the top edge, 5 km deep.
      {"footwall", {25000, 15000, 0}, {std::hypot(25 - trace, 5.0), 25 - trace, trace - 25, 0}},
      // Hanging wall but 10 km beyond the far end of the strike.
      {"beyond the end, hanging wall",
       {8660.254037844386, 40000, 0},
       {std::hypot(above, 10.0), 10, trace - 8.660254037844386, 10}},
      // Behind the deepest edge, 4 km: the perpendicular to the plane still meets it, so the
      // distance is that to the plane, 4 sin 30 + 15 cos 30.
      {"behind the deepest edge",
       {-4000, 5000, 0},
       {4 * std::sin(30 * deg) + 15 * std::cos(30 * deg), 4, trace + 4, 0}},
      // Far behind it, 20 km: nearest is the bottom edge, 15 km deep.
      {"far behind the deepest edge", {-20000, 5000, 0}, {25, 20, trace + 20, 0}},
      // A point on the plane, 10 km along the strike and 10 km up-dip.
      {"on the plane",
       {10000 * std::cos(30 * deg), 10000, 10000},
       {0, 0, trace - 8.660254037844386, 0}},
  };
  for (const Case& c : cases) expect_distances(plane, c);
  EXPECT_NEAR(top_depth(plane), 5, 1e-12);
  EXPECT_NEAR(centre_depth(plane), 10, 1e-12);
}

// The same geometry turned: distances do not depend on how the frame is oriented. A fault
// striking 225 degrees with an observation point rotated with it gives the values of the
// dipping case above.
TEST(Distances, IndependentOfStrike) {
  const double a = 135 * deg;  // rotation that takes strike 90 to strike 225
  auto turn = [a](double x, double y) {
    return Point{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a), 0};
  };
  const FaultPlane base{0, 0, 15000, 90 * deg, 30 * deg, 30000, 20000};
  FaultPlane turned = base;
  turned.strike = 225 * deg;
  for (const Point p : {Point{8660, 15000, 0}, Point{25000, -3000, 0}, Point{-4000, 41000, 0}}) {
    const Distances want = distances(base, p);
    Point q = turn(p.x, p.y);
    const Distances got = distances(turned, q);
    EXPECT_NEAR(got.rrup, want.rrup, 1e-9);
    EXPECT_NEAR(got.rjb, want.rjb, 1e-9);
    EXPECT_NEAR(got.rx, want.rx, 1e-9);
    EXPECT_NEAR(got.ry0, want.ry0, 1e-9);
  }
}

// The corners of the maps' fault outline against the distances: a brute-force search over the
// plane spanned by the corners finds the same Rrup and Rjb.
// Any orientation: the clamped projection is the nearest point, which a dense search over the
// rectangle (and its horizontal projection) confirms to within the mesh's spacing.
TEST(Geometry, CornersSpanThePlaneOfTheDistances) {
  const FaultPlane planes[] = {{1000, -2000, 12000, 35 * deg, 55 * deg, 18000, 9000},
                               {-5000, 3000, 8000, 250 * deg, 80 * deg, 12000, 6000}};
  const double sites[][3] = {{0, 0, 0}, {15000, 9000, 0}, {-12000, 4000, 3000}, {6000, -9000, 0}};
  for (const FaultPlane& p : planes) {
    const Corners c = corners(p);
    for (const auto& s : sites) {
      double rrup = 1e300, rjb = 1e300;
      constexpr int n = 400;
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const double a = static_cast<double>(i) / n, b = static_cast<double>(j) / n;
          // Bilinear over the corners: origin, end of strike, upper end, upper start.
          auto at = [&](const double* v) {
            return (1 - a) * (1 - b) * v[0] + a * (1 - b) * v[1] + a * b * v[2] +
                   (1 - a) * b * v[3];
          };
          const double x = at(c.x), y = at(c.y), z = at(c.z);
          rrup = std::min(rrup, std::hypot(x - s[0], y - s[1], z - s[2]));
          rjb = std::min(rjb, std::hypot(x - s[0], y - s[1]));
        }
      const double spacing = std::max(p.length, p.width) / n;
      const Distances d = distances(p, {s[0], s[1], s[2]});
      const double r = d.rrup * 1000, j = d.rjb * 1000;
      EXPECT_LE(r, rrup + 1e-6);
      EXPECT_GE(r, rrup - spacing);
      EXPECT_LE(j, rjb + 1e-6);
      EXPECT_GE(j, rjb - spacing);
    }
  }
}

}  // namespace
}  // namespace duvore::gmpe
