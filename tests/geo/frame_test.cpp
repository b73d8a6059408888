// The program's frame on the Earth: a published point of the projection, round trips, the
// directions of the axes, the error of treating the frame as flat, and bad inputs.
#include "geo/frame.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>

namespace duvore::geo {
namespace {

// GeographicLib's own example (GeoConvert(1), "33.3 44.4" is "38n 444140.54 3684706.36"): UTM
// zone 38 is this projection about 45 E with scale 0.9996 on that meridian, a false easting of
// 500 km and none in northing. A frame at (45 E, 0) has the same projection at scale 1, so its
// (x, y) are the UTM northing and easting less the false easting, divided by 0.9996. The
// published values have two decimals: 0.005 m, 0.006 m after the division.
TEST(GeoFrame, PublishedUtmPoint) {
  const Frame f({45, 0});
  const FrameXY p = f.to_frame({44.4, 33.3});
  EXPECT_NEAR(p.x, 3684706.36 / 0.9996, 0.006);
  EXPECT_NEAR(p.y, (444140.54 - 500000) / 0.9996, 0.006);
  const LonLat back = f.to_lonlat(p);
  EXPECT_NEAR(back.lon, 44.4, 1e-11);
  EXPECT_NEAR(back.lat, 33.3, 1e-11);
}

// Origins in both hemispheres, at the antimeridian and far north; points across the range. The
// series is accurate to nanometres, so the round trips close to 1e-6 m and 1e-11 degrees.
TEST(GeoFrame, RoundTripsAndAxes) {
  for (const LonLat origin : {LonLat{139.7, 35.7}, LonLat{-72.5, -38.2}, LonLat{179.9, 64.8},
                              LonLat{0, 0}, LonLat{-180, 10}}) {
    SCOPED_TRACE(origin_text(origin));
    const Frame f(origin);
    const FrameXY zero = f.to_frame(origin);
    EXPECT_NEAR(zero.x, 0, 1e-6);
    EXPECT_NEAR(zero.y, 0, 1e-6);
    for (double x = -280e3; x <= 280e3; x += 70e3) {
      for (double y = -200e3; y <= 200e3; y += 50e3) {
        const LonLat p = f.to_lonlat({x, y});
        EXPECT_GE(p.lon, -180);
        EXPECT_LT(p.lon, 180);
        const FrameXY q = f.to_frame(p);
        EXPECT_NEAR(q.x, x, 1e-6);
        EXPECT_NEAR(q.y, y, 1e-6);
        if (std::hypot(x, y) > 295e3) continue;
        const LonLat r = f.to_lonlat(f.checked_to_frame(p, "p"));
        EXPECT_NEAR(r.lat, p.lat, 1e-11);
        EXPECT_NEAR(std::remainder(r.lon - p.lon, 360.0), 0, 1e-11);
      }
    }
    // x points north, y east.
    const FrameXY north = f.to_frame({origin.lon, origin.lat + 0.5});
    EXPECT_GT(north.x, 50e3);
    EXPECT_NEAR(north.y, 0, 1e-6);
    const FrameXY east = f.to_frame({origin.lon + 0.5, origin.lat});
    EXPECT_GT(east.y, 10e3);
    EXPECT_NEAR(east.x, 0, 0.01 * east.y);
    // A parallel curves toward its pole away from the central meridian.
    EXPECT_GE(east.x * origin.lat, 0);
  }
}

// The frame's distance from the origin against the geodesic distance, in every direction, at
// 100 and 300 km: the error stated beside frame_range (4.1 m, 111 m, largest east and west),
// and no more; and not much less, so that the statement is not idle.
TEST(GeoFrame, DistanceErrorAtOneHundredAndThreeHundredKilometres) {
  for (double lat0 : {-40.0, 0.0, 35.0, 60.0, 80.0}) {
    const Frame f({10, lat0});
    for (const auto& [s, stated] : {std::pair{100e3, 4.13}, std::pair{300e3, 111.5}}) {
      double worst = 0;
      for (int azimuth = 0; azimuth < 360; azimuth += 5) {
        double lat = 0, lon = 0;
        GeographicLib::Geodesic::WGS84().Direct(lat0, 10, azimuth, s, lat, lon);
        const FrameXY p = f.to_frame({lon, lat});
        worst = std::max(worst, std::abs(std::hypot(p.x, p.y) - s));
        EXPECT_NEAR(f.distance_from_origin({lon, lat}), s, 1e-6);
      }
      EXPECT_LE(worst, stated) << lat0 << " " << s;
      EXPECT_GE(worst, 0.97 * stated) << lat0 << " " << s;
    }
  }
}

TEST(GeoFrame, BadInputsSayWhy) {
  const struct {
    std::string origin, message;
  } origins[] = {
      {"139.7", "--origin: expected LON,LAT in decimal degrees, found \"139.7\""},
      {"139.7,35.7,0", "--origin: expected LON,LAT in decimal degrees, found \"139.7,35.7,0\""},
      {"139.7,north", "--origin: expected LON,LAT in decimal degrees, found \"139.7,north\""},
      {"139.7,", "--origin: expected LON,LAT in decimal degrees, found \"139.7,\""},
      {"139.7,91", "--origin: latitude 91 is not between -90 and 90 degrees"},
      {"139.7,nan", "--origin: latitude nan is not between -90 and 90 degrees"},
      {"400,35", "--origin: longitude 400 is not between -360 and 360 degrees"},
  };
  for (const auto& c : origins) {
    try {
      parse_origin(c.origin);
      ADD_FAILURE() << "accepted " << c.origin;
    } catch (const GeoError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(parse_origin("-72.5,-38.25").lat, -38.25);
  try {
    const Frame pole({0, 89.5});
    ADD_FAILURE() << "accepted a frame at 89.5 N";
  } catch (const GeoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--origin: latitude 89.5 is too close to a pole for a frame with x toward north (at "
              "most 89 degrees)");
  }
  const Frame f({139.7, 35.7});
  try {
    f.checked_to_frame({139.7, 38.5}, "sites.csv:4: site far");
    ADD_FAILURE() << "accepted a site 311 km away";
  } catch (const GeoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "sites.csv:4: site far: 310.7 km from the origin 139.7,35.7, beyond the frame's "
              "range of 300.0 km");
  }
  EXPECT_THROW(f.checked_to_frame({139.7, -91}, "s"), GeoError);
  EXPECT_THROW(f.check_in_range({250e3, 170e3}, "grid"), GeoError);
  EXPECT_NO_THROW(f.check_in_range({250e3, 160e3}, "grid"));
}

}  // namespace
}  // namespace duvore::geo
