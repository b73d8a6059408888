// Distances to the fault against hand-worked cases and a brute-force search over the plane.
#include "ensemble/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace duvore::ensemble {
namespace {

constexpr double deg = std::numbers::pi / 180;

struct Case {
  const char* what;
  FaultPlane plane;
  double x, y, z;
  double rrup, rjb;
};

TEST(EnsembleGeometry, HandWorkedDistances) {
  // The shipped example: vertical, strike along X, from z = 17 km up to 2 km.
  const FaultPlane vertical{0, 0, 17000, 0, 90 * deg, 30000, 15000};
  // Strike along X, dipping 30 degrees, up-dip toward -Y: the upper edge at z = 5 km lies
  // 10 km cos 30 = 8660.25 m from the origin edge.
  const FaultPlane dipping{0, 0, 10000, 0, 30 * deg, 20000, 10000};
  const double half = 10000 * std::cos(30 * deg) / 2;
  const Case cases[] = {
      {"beside the vertical fault", vertical, 10000, 5000, 0, std::hypot(5000.0, 2000.0), 5000},
      {"beyond its end", vertical, 40000, 0, 0, std::hypot(10000.0, 2000.0), 10000},
      {"at depth beside it", vertical, 15000, -3000, 9000, 3000, 3000},
      // Above the middle of the width: the plane lies 7.5 km below at 30 degrees.
      {"above the dipping fault", dipping, 10000, -half, 0, 7500 * std::cos(30 * deg), 0},
      // Beyond the deep edge: near it the plane itself is nearest (4 km sin 30 + 10 km cos 30),
      // far out the edge.
      {"beyond the deep edge", dipping, 10000, 4000, 0, 2000 + 10000 * std::cos(30 * deg), 4000},
      {"far beyond the deep edge", dipping, 10000, 20000, 0, std::hypot(20000.0, 10000.0), 20000},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(rupture_distance(c.plane, c.x, c.y, c.z), c.rrup, 1e-6) << c.what;
    EXPECT_NEAR(joyner_boore_distance(c.plane, c.x, c.y), c.rjb, 1e-6) << c.what;
  }
}

// Any orientation: the clamped projection is the nearest point, which a dense search over the
// rectangle (and its horizontal projection) confirms to within the mesh's spacing.
TEST(EnsembleGeometry, AgreesWithSearchOverThePlane) {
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
      const double r = rupture_distance(p, s[0], s[1], s[2]);
      const double j = joyner_boore_distance(p, s[0], s[1]);
      EXPECT_LE(r, rrup + 1e-9);
      EXPECT_GE(r, rrup - spacing);
      EXPECT_LE(j, rjb + 1e-9);
      EXPECT_GE(j, rjb - spacing);
    }
  }
}

}  // namespace
}  // namespace duvore::ensemble
