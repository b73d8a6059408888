// Sites on the Earth: sites files in longitude and latitude, grids in degrees, and the frame's
// longitude and latitude of every site (--origin).
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/sites.h"
#include "geo/frame.h"

namespace duvore::ensemble {

// Parses LONMIN,LONMAX,DLON,LATMIN,LATMAX,DLAT. Throws Failure (usage) "--grid-lonlat: ...".
LonLatGridSpec parse_grid_lonlat(const std::string& text);

// The sites of a grid in degrees, row by row: latitude outer (increasing), longitude inner,
// named "lon<i>-lat<j>", placed in the frame. Throws Failure (usage) for more than
// max_grid_sites sites, a latitude beyond +-90 or a site beyond the frame's range.
std::vector<Site> lonlat_grid_sites(const LonLatGridSpec& g, const geo::Frame& frame,
                                    std::vector<geo::LonLat>& lonlat);

// Whether a sites file's header line names longitude and latitude columns ("name,lon,lat...").
bool lonlat_header(const std::string& header_line);

// The longitude and latitude of each site (as given, or from the frame) are returned in
// `lonlat`, beside the sites, by the functions below.

// Reads a sites file in degrees: the header "name,lon,lat", "name,lon,lat,depth",
// "name,lon,lat,vs30" or "name,lon,lat,depth,vs30" (any case, blanks around names ignored),
// then one site per line: decimal degrees (WGS84), depth in m (positive downward, default 0),
// vs30 in m/s; lines as read_sites reads them. Without a frame (no --origin) the file is refused.
// Throws Failure (input) "name:line: message" for a missing --origin, a bad field, a latitude
// beyond +-90, a site beyond the frame's range.
std::vector<Site> read_lonlat_sites(std::istream& in, const std::string& name,
                                    const geo::Frame* frame, std::vector<geo::LonLat>& lonlat);

// A sites file of either kind: in metres (read_sites) or in degrees (read_lonlat_sites),
// chosen by its header; a header that mixes the two kinds (x with lat, lon with y) is refused.
// With a frame, the sites in metres get their longitude and latitude too, and those beyond the
// frame's range are refused. Throws Failure (input).
std::vector<Site> read_sites_file(const std::string& path, const geo::Frame* frame,
                                  std::vector<geo::LonLat>& lonlat);

// The longitude and latitude of every site in the frame (sites in metres). Throws Failure (of
// kind `input`: status 2, else a usage error) naming `source` and the site for a site beyond
// the frame's range.
std::vector<geo::LonLat> place_sites(const std::vector<Site>& sites, const geo::Frame& frame,
                                     const std::string& source, bool input);

// The hazard tools round longitude and latitude to five decimals and refuse coinciding sites:
// throws Failure (input) naming the first two sites that coincide so, and `source`.
void check_distinct_lonlat(const std::vector<Site>& sites, const std::vector<geo::LonLat>& lonlat,
                           const std::string& source);

}  // namespace duvore::ensemble
