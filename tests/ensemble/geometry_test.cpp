// The corners of the maps' fault outline, and the distances of the ground-motion library that
// both programs use, against a brute-force search over the plane spanned by those corners.
#include "ensemble/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gmpe/geometry.h"

namespace duvore::ensemble {
namespace {

constexpr double deg = std::numbers::pi / 180;

// Any orientation: the clamped projection is the nearest point, which a dense search over the
// rectangle (and its horizontal projection) confirms to within the mesh's spacing.
TEST(EnsembleGeometry, CornersSpanThePlaneOfTheDistances) {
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
      const gmpe::Distances d = gmpe::distances(p, {s[0], s[1], s[2]});
      const double r = d.rrup * 1000, j = d.rjb * 1000;
      EXPECT_LE(r, rrup + 1e-6);
      EXPECT_GE(r, rrup - spacing);
      EXPECT_LE(j, rjb + 1e-6);
      EXPECT_GE(j, rjb - spacing);
    }
  }
}

}  // namespace
}  // namespace duvore::ensemble
