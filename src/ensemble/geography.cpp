#include "ensemble/geography.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>

#include "fmtio/failure.h"
#include "fmtio/printable.h"

namespace duvore::ensemble {

LonLatGridSpec parse_grid_lonlat(const std::string& text) {
  std::vector<double> v;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma - start);
    const std::optional<double> x = site_number(part);
    if (!x)
      throw usage_error("--grid-lonlat: expected a number, found \"" + fmtio::printable(part) +
                        "\"");
    v.push_back(*x);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (v.size() != 6)
    throw usage_error("--grid-lonlat: expected LONMIN,LONMAX,DLON,LATMIN,LATMAX,DLAT, found \"" +
                      text + "\"");
  const LonLatGridSpec g{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (!(g.dlon > 0) || !(g.dlat > 0))
    throw usage_error("--grid-lonlat: the steps DLON and DLAT must be positive");
  if (g.lonmax < g.lonmin || g.latmax < g.latmin)
    throw usage_error("--grid-lonlat: LONMAX must not be below LONMIN, nor LATMAX below LATMIN");
  if (std::abs(g.latmin) > 90 || std::abs(g.latmax) > 90)
    throw usage_error("--grid-lonlat: latitudes must lie between -90 and 90 degrees");
  return g;
}

std::vector<Site> lonlat_grid_sites(const LonLatGridSpec& g, const geo::Frame& frame,
                                    std::vector<geo::LonLat>& lonlat) {
  lonlat.clear();
  const GridShape shape = grid_shape({g.lonmin, g.lonmax, g.dlon, g.latmin, g.latmax, g.dlat});
  if (shape.nx * shape.ny > max_grid_sites)
    throw usage_error("--grid-lonlat: more than " + std::to_string(max_grid_sites) + " sites");
  std::vector<Site> sites;
  sites.reserve(static_cast<std::size_t>(shape.nx * shape.ny));
  for (long long j = 0; j < shape.ny; ++j)
    for (long long i = 0; i < shape.nx; ++i) {
      Site s;
      s.name = "lon";
      s.name += std::to_string(i);
      s.name += "-lat";
      s.name += std::to_string(j);
      const geo::LonLat p{g.lonmin + static_cast<double>(i) * g.dlon,
                          g.latmin + static_cast<double>(j) * g.dlat};
      try {
        const geo::FrameXY xy = frame.checked_to_frame(p, "--grid-lonlat: site " + s.name);
        s.x = xy.x;
        s.y = xy.y;
      } catch (const geo::GeoError& e) {
        throw usage_error(e.what());
      }
      lonlat.push_back(p);
      sites.push_back(std::move(s));
    }
  return sites;
}

bool lonlat_header(const std::string& header_line) {
  const std::vector<std::string> h = site_header_names(header_line);
  return h.size() >= 3 && h[0] == "name" && (h[1] == "lon" || h[2] == "lat");
}

std::vector<Site> read_lonlat_sites(std::istream& in, const std::string& name,
                                    const geo::Frame* frame, std::vector<geo::LonLat>& lonlat) {
  lonlat.clear();
  std::vector<Site> sites;
  std::set<std::string, std::less<>> names;
  std::string line;
  int number_of_line = 0;
  auto fail = [&](const std::string& message) {
    return input_error(name + ":" + std::to_string(number_of_line) + ": " + message);
  };
  std::vector<std::string> columns;
  while (std::getline(in, line)) {
    ++number_of_line;
    if (number_of_line == 1) {
      columns = site_header_names(line);
      std::string joined;
      for (const std::string& c : columns) joined += (joined.empty() ? "" : ",") + c;
      if (joined != "name,lon,lat" && joined != "name,lon,lat,depth" &&
          joined != "name,lon,lat,vs30" && joined != "name,lon,lat,depth,vs30")
        throw fail(
            "expected the header name,lon,lat with depth and vs30 if given "
            "(name,lon,lat[,depth][,vs30]), found \"" +
            fmtio::printable(joined) + "\"");
      if (!frame)
        throw fail(
            "the sites are in longitude and latitude: give --origin LON,LAT, the point of the "
            "input file's x = y = 0");
      continue;
    }
    const std::vector<std::string_view> f = site_fields(line);
    if (f.empty()) continue;
    if (f.size() != columns.size())
      throw fail("expected " + std::to_string(columns.size()) + " fields, found " +
                 std::to_string(f.size()));
    Site s;
    s.name = std::string(f[0]);
    if (const std::string problem = site_name_problem(s.name); !problem.empty())
      throw fail(problem);
    if (!names.insert(s.name).second) throw fail("site " + s.name + " appears twice");
    std::map<std::string, double> v;
    for (std::size_t c = 1; c < columns.size(); ++c) {
      const std::optional<double> x = site_number(f[c]);
      if (!x) throw fail(not_a_number(columns[c], s.name, f[c]));
      v[columns[c]] = *x;
    }
    const geo::LonLat p{v["lon"], v["lat"]};
    try {
      const geo::FrameXY xy = frame->checked_to_frame(p, "site " + s.name);
      s.x = xy.x;
      s.y = xy.y;
    } catch (const geo::GeoError& e) {
      throw fail(e.what());
    }
    lonlat.push_back(p);
    if (v.count("depth")) s.z = v["depth"];
    if (v.count("vs30")) {
      if (!(v["vs30"] > 0)) throw fail("vs30 of site " + s.name + " must be positive");
      s.vs30 = v["vs30"];
    }
    sites.push_back(std::move(s));
  }
  if (number_of_line == 0)
    throw input_error(name + ":1: empty file, expected the header name,x,y,z or name,lon,lat");
  if (sites.empty()) throw fail("no sites after the header");
  return sites;
}

std::vector<Site> read_sites_file(const std::string& path, const geo::Frame* frame,
                                  std::vector<geo::LonLat>& lonlat) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::error_code ec;
  // Anything but a readable file with a header in degrees is the metres reader's to judge.
  if (!in || !std::filesystem::is_regular_file(path, ec) || !std::getline(in, first)) first.clear();
  const std::vector<std::string> h = site_header_names(first);
  std::set<std::string> kinds;
  for (const std::string& n : h) {
    if (n == "x" || n == "y") kinds.insert("metres (x, y)");
    if (n == "lon" || n == "lat") kinds.insert("degrees (lon, lat)");
  }
  if (kinds.size() == 2)
    throw input_error(path +
                      ":1: the header mixes coordinates in metres (x, y) with degrees (lon, lat); "
                      "give name,x,y,z[,vs30] or name,lon,lat[,depth][,vs30]");
  if (lonlat_header(first)) {
    in.clear();
    in.seekg(0);
    return read_lonlat_sites(in, path, frame, lonlat);
  }
  std::vector<Site> sites = read_sites(path);
  lonlat.clear();
  if (frame) lonlat = place_sites(sites, *frame, path, true);
  return sites;
}

std::vector<geo::LonLat> place_sites(const std::vector<Site>& sites, const geo::Frame& frame,
                                     const std::string& source, bool input) {
  std::vector<geo::LonLat> lonlat;
  lonlat.reserve(sites.size());
  for (const Site& s : sites) {
    try {
      frame.check_in_range({s.x, s.y}, source + ": site " + s.name);
    } catch (const geo::GeoError& e) {
      throw input ? input_error(e.what()) : usage_error(e.what());
    }
    lonlat.push_back(frame.to_lonlat({s.x, s.y}));
  }
  return lonlat;
}

void check_distinct_lonlat(const std::vector<Site>& sites, const std::vector<geo::LonLat>& lonlat,
                           const std::string& source) {
  std::map<std::pair<long long, long long>, std::size_t> seen;
  for (std::size_t i = 0; i < sites.size() && i < lonlat.size(); ++i) {
    const std::pair<long long, long long> key{std::llround(lonlat[i].lon * 1e5),
                                              std::llround(lonlat[i].lat * 1e5)};
    const auto [it, fresh] = seen.emplace(key, i);
    if (!fresh)
      throw input_error(source + ": sites " + sites[it->second].name + " and " + sites[i].name +
                        " have the same longitude and latitude to five decimals (about 1 m), "
                        "which hazard and loss tools refuse");
  }
}

}  // namespace duvore::ensemble
