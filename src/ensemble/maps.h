// Maps of a measure over the sites, drawn with the companion tool's PLplot page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ensemble/options.h"
#include "ensemble/sites.h"
#include "geo/frame.h"
#include "gmpe/geometry.h"

namespace duvore::ensemble {

struct MapData {
  std::string title, notes;
  std::string quantity;  // what the colours show, with its unit: "median PGA-RotD50 (m/s2)"
  const std::vector<Site>* sites = nullptr;
  std::vector<double> values;    // per site; non-positive values are drawn grey
  std::optional<GridSpec> grid;  // the sites form this grid (grid_sites' order)
  // Or this one (lonlat_grid_sites' order).
  std::optional<LonLatGridSpec> grid_lonlat;
  // With a frame (--origin) the map is drawn in longitude and latitude (degree axes, one degree
  // of latitude as long as 1 / cos(latitude of the origin) degrees of longitude), the fault and
  // the epicentre taken through the frame; the sites at their lonlat.
  const geo::Frame* frame = nullptr;
  // The longitude and latitude of every site, with a frame.
  const std::vector<geo::LonLat>* lonlat = nullptr;
  gmpe::FaultPlane fault;
  double epicentre_x = 0, epicentre_y = 0;
};

inline constexpr int map_width = 1200, map_height = 1000;

// Draws the map: north (x) up and east (y) to the right, at equal scales in km (or in degrees,
// with a frame); the sites as
// dots coloured by log10 of the value, or for a grid the filled cells; a colour bar; the
// fault's surface projection (its upper edge drawn thick) and the epicentre (a star).
// The picture is written whole or not at all (fmtio::OutputFile). Throws wave::WriteError when
// the file cannot be written.
void draw_map(const std::string& path, const MapData& map);

}  // namespace duvore::ensemble
