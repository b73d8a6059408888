#include "geo/frame.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <charconv>
#include <cmath>

namespace duvore::geo {

namespace {

const GeographicLib::TransverseMercator& projection() {
  static const GeographicLib::TransverseMercator tm(GeographicLib::Constants::WGS84_a(),
                                                    GeographicLib::Constants::WGS84_f(), 1.0);
  return tm;
}

std::string shortest(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// The distance in km with one decimal, as "%.1f km" of printf writes it.
std::string km(double metres) {
  std::string text(320, '\0');  // room for any double in fixed notation with one decimal
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), metres / 1000,
                                       std::chars_format::fixed, 1);
  text.resize(ec == std::errc() ? static_cast<std::size_t>(end - text.data()) : 0);
  return text + " km";
}

}  // namespace

LonLat parse_origin(const std::string& text) {
  const std::size_t comma = text.find(',');
  double v[2] = {0, 0};
  bool ok = comma != std::string::npos && text.find(',', comma + 1) == std::string::npos;
  for (int i = 0; i < 2 && ok; ++i) {
    const std::string part = i == 0 ? text.substr(0, comma) : text.substr(comma + 1);
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v[i]);
    ok = !part.empty() && ec == std::errc() && end == part.data() + part.size();
  }
  if (!ok) throw GeoError("--origin: expected LON,LAT in decimal degrees, found \"" + text + "\"");
  const LonLat p{v[0], v[1]};
  check_lonlat(p, "--origin");
  return p;
}

void check_lonlat(const LonLat& p, const std::string& what) {
  if (!std::isfinite(p.lat) || std::abs(p.lat) > 90)
    throw GeoError(what + ": latitude " + shortest(p.lat) + " is not between -90 and 90 degrees");
  if (!std::isfinite(p.lon) || std::abs(p.lon) > 360)
    throw GeoError(what + ": longitude " + shortest(p.lon) +
                   " is not between -360 and 360 degrees");
}

Frame::Frame(LonLat origin) : origin_(origin) {
  check_lonlat(origin, "--origin");
  if (std::abs(origin.lat) > 89)
    throw GeoError("--origin: latitude " + shortest(origin.lat) +
                   " is too close to a pole for a frame with x toward north (at most 89 degrees)");
  double easting = 0, northing = 0;
  projection().Forward(origin.lon, origin.lat, origin.lon, easting, northing);
  northing0_ = northing;
}

LonLat Frame::to_lonlat(FrameXY p) const {
  LonLat q;
  projection().Reverse(origin_.lon, p.y, p.x + northing0_, q.lat, q.lon);
  return q;
}

FrameXY Frame::to_frame(LonLat p) const {
  double easting = 0, northing = 0;
  projection().Forward(origin_.lon, p.lat, p.lon, easting, northing);
  return {northing - northing0_, easting};
}

double Frame::distance_from_origin(LonLat p) const {
  double s = 0;
  GeographicLib::Geodesic::WGS84().Inverse(origin_.lat, origin_.lon, p.lat, p.lon, s);
  return s;
}

FrameXY Frame::checked_to_frame(LonLat p, const std::string& what) const {
  check_lonlat(p, what);
  const double s = distance_from_origin(p);
  if (!(s <= frame_range))
    throw GeoError(what + ": " + km(s) + " from the origin " + origin_text(origin_) +
                   ", beyond the frame's range of " + km(frame_range));
  return to_frame(p);
}

void Frame::check_in_range(FrameXY p, const std::string& what) const {
  const double r = std::hypot(p.x, p.y);
  if (!(r <= frame_range))
    throw GeoError(what + ": " + km(r) + " from the origin " + origin_text(origin_) +
                   ", beyond the frame's range of " + km(frame_range));
}

std::string origin_text(const LonLat& origin) {
  return shortest(origin.lon) + "," + shortest(origin.lat);
}

}  // namespace duvore::geo
