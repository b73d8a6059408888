// The program's frame on the Earth: (x, y) = (0, 0) tied to a point of the WGS84 ellipsoid,
// x toward north and y toward east (m), through a transverse Mercator projection centred there.
#pragma once

#include <stdexcept>
#include <string>

namespace duvore::geo {

// A bad geographic input (an origin, a coordinate, a point beyond the range); the message names
// the value.
class GeoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LonLat {
  double lon = 0, lat = 0;  // decimal degrees, WGS84
};

struct FrameXY {
  double x = 0, y = 0;  // m: x north, y east
};

// How far from the origin the frame is used (m, geodesic distance). Transverse Mercator with
// scale 1 on the central meridian through the origin (Krüger's series to the sixth order in the
// third flattening, GeographicLib's TransverseMercator: Karney 2011, J. Geodesy 85, accurate to
// 5 nm within 3900 km of the central meridian). The frame treats (x, y) as distances; the
// projection's scale grows with the distance E from the central meridian as 1 + E^2 / (2 R^2),
// so the distance from the origin in the frame exceeds the geodesic distance by about
// E^3 / (6 R^2): at most 4.1 m at 100 km and 111 m at 300 km (east or west of the origin; none
// along the meridian), 0.004 % and 0.04 % (tested). Sites farther than this are refused.
inline constexpr double frame_range = 300e3;

// Reads "LON,LAT" in decimal degrees (for --origin). Throws GeoError "--origin: ...".
LonLat parse_origin(const std::string& text);

// Checks a longitude and a latitude in decimal degrees: finite, |lat| <= 90, -360 <= lon <= 360.
// Throws GeoError "<what>: ..." otherwise.
void check_lonlat(const LonLat& p, const std::string& what);

class Frame {
 public:
  // Throws GeoError for an origin outside the valid ranges or with |lat| > 89 (the frame's north
  // is undefined at a pole).
  explicit Frame(LonLat origin);
  const LonLat& origin() const { return origin_; }
  // Longitude in [-180, 180).
  LonLat to_lonlat(FrameXY p) const;
  FrameXY to_frame(LonLat p) const;
  // The geodesic distance from the origin (m).
  double distance_from_origin(LonLat p) const;
  // to_frame, after checking the point (check_lonlat) and its distance from the origin
  // (frame_range). Throws GeoError "<what>: ..." naming the distance and the range.
  FrameXY checked_to_frame(LonLat p, const std::string& what) const;
  // Throws GeoError when a point of the frame lies farther than frame_range from the origin.
  void check_in_range(FrameXY p, const std::string& what) const;

 private:
  LonLat origin_;
  double northing0_ = 0;  // the projection's northing of the origin
};

// "LON,LAT" as run.json and the tables' headers give the origin: the shortest decimal forms.
std::string origin_text(const LonLat& origin);

}  // namespace duvore::geo
