#include "ensemble/maps.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "wave/plot.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

namespace {

struct Range {
  double lo = 0, hi = 0;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

}  // namespace

void draw_map(const std::string& path, const MapData& map) {
  const std::vector<Site>& sites = *map.sites;
  fmtio::OutputFile file(path);
  wave::Page page(map_width, map_height);
  wave::page_heading(map.title, map.notes);

  // Plot coordinates: east (y) across, north (x) up, in km; or longitude across and latitude
  // up, in degrees, longitudes unwrapped about the origin's.
  const bool degrees = map.frame != nullptr;
  struct Point {
    double e = 0, n = 0;
  };
  auto unwrap = [&](double lon) {
    return map.frame->origin().lon + std::remainder(lon - map.frame->origin().lon, 360.0);
  };
  auto from_frame = [&](double x, double y) {
    if (!degrees) return Point{y / 1000, x / 1000};
    const geo::LonLat p = map.frame->to_lonlat({x, y});
    return Point{unwrap(p.lon), p.lat};
  };
  auto site_point = [&](std::size_t i) {
    const Site& s = sites[i];
    return degrees ? Point{unwrap((*map.lonlat)[i].lon), (*map.lonlat)[i].lat}
                   : Point{s.y / 1000, s.x / 1000};
  };
  // The cells of a grid: four corners per site.
  auto cell = [&](std::size_t i, Point(&c)[4]) {
    const Site& s = sites[i];
    if (map.grid_lonlat) {
      const double hl = map.grid_lonlat->dlon / 2, hb = map.grid_lonlat->dlat / 2;
      const Point p = site_point(i);
      c[0] = {p.e - hl, p.n - hb}, c[1] = {p.e + hl, p.n - hb}, c[2] = {p.e + hl, p.n + hb},
      c[3] = {p.e - hl, p.n + hb};
    } else {
      const double hx = map.grid->dx / 2, hy = map.grid->dy / 2;
      c[0] = from_frame(s.x - hx, s.y - hy), c[1] = from_frame(s.x - hx, s.y + hy);
      c[2] = from_frame(s.x + hx, s.y + hy), c[3] = from_frame(s.x + hx, s.y - hy);
    }
  };
  const bool grid = map.grid || map.grid_lonlat;

  const gmpe::Corners fault = gmpe::corners(map.fault);
  Point fault_points[4];
  for (int k = 0; k < 4; ++k) fault_points[k] = from_frame(fault.x[k], fault.y[k]);
  const Point epicentre = from_frame(map.epicentre_x, map.epicentre_y);
  Range east{epicentre.e, epicentre.e}, north{epicentre.n, epicentre.n};
  for (const Point& p : fault_points) {
    east.add(p.e);
    north.add(p.n);
  }
  for (std::size_t i = 0; i < sites.size(); ++i) {
    Point c[4];
    if (grid)
      cell(i, c);
    else
      c[0] = c[1] = c[2] = c[3] = site_point(i);
    for (const Point& p : c) {
      east.add(p.e);
      north.add(p.n);
    }
  }
  // Degrees of longitude are shorter than degrees of latitude by cos(latitude).
  const double squeeze = degrees ? std::cos(map.frame->origin().lat * std::numbers::pi / 180) : 1;
  const double floor = degrees ? 1e-5 : 1e-3;  // about 1 m
  const double margin =
      0.04 * std::max({(east.hi - east.lo) * squeeze, north.hi - north.lo, floor});
  const double e0 = east.lo - margin / squeeze, e1 = east.hi + margin / squeeze;
  const double n0 = north.lo - margin, n1 = north.hi + margin;

  // Colours: log10 of the positive values, blue (low) to red (high).
  double vlo = 0, vhi = 0;
  bool any = false;
  for (double v : map.values)
    if (v > 0) {
      const double l = std::log10(v);
      vlo = any ? std::min(vlo, l) : l;
      vhi = any ? std::max(vhi, l) : l;
      any = true;
    }
  if (!any) vlo = -1, vhi = 0;
  if (vhi - vlo < 1e-6) vlo -= 0.5, vhi += 0.5;
  const PLFLT pos[] = {0, 0.25, 0.5, 0.75, 1}, red[] = {0.1, 0.1, 0.95, 0.95, 0.6},
              green[] = {0.2, 0.7, 0.9, 0.45, 0.0}, blue[] = {0.8, 0.9, 0.2, 0.1, 0.1};
  plscmap1l(1, 5, pos, red, green, blue, nullptr);
  auto shade = [&](double v) { return (std::log10(v) - vlo) / (vhi - vlo); };

  plvpas(0.08, 0.84, 0.08, 0.9, (n1 - n0) / ((e1 - e0) * squeeze));
  plcol0(1);
  plwind(e0, e1, n0, n1);

  if (grid) {
    // One filled cell per site.
    for (std::size_t i = 0; i < sites.size() && i < map.values.size(); ++i) {
      Point c[4];
      cell(i, c);
      PLFLT x[4] = {c[0].e, c[1].e, c[2].e, c[3].e};
      PLFLT y[4] = {c[0].n, c[1].n, c[2].n, c[3].n};
      if (map.values[i] > 0)
        plcol1(shade(map.values[i]));
      else
        plcol0(5);
      plfill(4, x, y);
    }
  } else {
    // Dots of a radius that keeps a few thousand sites apart.
    const double radius = (e1 - e0) * squeeze /
                          (sites.size() > 2000  ? 400
                           : sites.size() > 200 ? 160
                                                : 70);
    constexpr int sides = 16;
    for (std::size_t i = 0; i < sites.size() && i < map.values.size(); ++i) {
      const Point p = site_point(i);
      PLFLT x[sides], y[sides];
      for (int k = 0; k < sides; ++k) {
        const double a = 2 * std::numbers::pi * k / sides;
        x[k] = p.e + radius / squeeze * std::cos(a);
        y[k] = p.n + radius * std::sin(a);
      }
      if (map.values[i] > 0)
        plcol1(shade(map.values[i]));
      else
        plcol0(5);
      plfill(sides, x, y);
      plcol0(1);
      plline(sides, x, y);
    }
  }

  // The fault's surface projection and its upper edge, then the epicentre.
  plcol0(1);
  PLFLT fx[5], fy[5];
  for (int k = 0; k < 5; ++k) {
    fx[k] = fault_points[k % 4].e;
    fy[k] = fault_points[k % 4].n;
  }
  plwidth(2);
  plline(5, fx, fy);
  plwidth(5);
  plline(2, fx + 2, fy + 2);
  plwidth(1);
  PLFLT ex = epicentre.e, ey = epicentre.n;
  plcol0(3);
  plschr(0, 1.6);
  plstring(1, &ex, &ey, "★");
  plschr(0, 0.62);
  plcol0(1);
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  if (degrees)
    pllab("longitude (deg E)", "latitude (deg N)", "");
  else
    pllab("east, y (km)", "north, x (km)", "");

  // The colour bar in 64 shades (filled like the cells; PLplot's gradient bar leaks a cairo
  // pattern per plot), with ticks at steps of 1, 2, 5 (or finer for a narrow range: log_ticks)
  // labelled in values, so that a site's value can be read off it.
  plvpor(0.875, 0.905, 0.15, 0.85);
  plwind(0, 1, vlo, vhi);
  constexpr int shades = 64;
  for (int i = 0; i < shades; ++i) {
    const double y0 = vlo + (vhi - vlo) * i / shades, y1 = vlo + (vhi - vlo) * (i + 1) / shades;
    PLFLT x[4] = {0, 1, 1, 0}, y[4] = {y0, y0, y1, y1};
    plcol1((i + 0.5) / shades);
    plfill(4, x, y);
  }
  plcol0(1);
  plbox("bc", 0, 0, "bc", 0, 0);
  plschr(0, 0.6);
  for (const double t : wave::log_ticks(std::pow(10.0, vlo), std::pow(10.0, vhi))) {
    const double y = std::log10(t);
    const PLFLT tx[2] = {0.6, 1}, ty[2] = {y, y};
    plline(2, tx, ty);
    plmtex("rv", 0.6, (y - vlo) / (vhi - vlo), 0, wave::tick_label(t).c_str());
  }
  plmtex("r", 6, 0.5, 0.5, map.quantity.c_str());
  plschr(0, 0.62);
  page.finish(file);
}

}  // namespace duvore::ensemble
