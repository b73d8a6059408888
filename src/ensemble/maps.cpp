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

  // Plot coordinates: east (y) across, north (x) up, in km.
  const Corners fault = corners(map.fault);
  Range east{map.epicentre_y, map.epicentre_y}, north{map.epicentre_x, map.epicentre_x};
  for (int k = 0; k < 4; ++k) {
    east.add(fault.y[k]);
    north.add(fault.x[k]);
  }
  double half_dx = 0, half_dy = 0;
  if (map.grid) {
    half_dx = map.grid->dx / 2;
    half_dy = map.grid->dy / 2;
  }
  for (const Site& s : sites) {
    east.add(s.y - half_dy);
    east.add(s.y + half_dy);
    north.add(s.x - half_dx);
    north.add(s.x + half_dx);
  }
  const double margin = 0.04 * std::max({east.hi - east.lo, north.hi - north.lo, 1.0});
  const double e0 = (east.lo - margin) / 1000, e1 = (east.hi + margin) / 1000;
  const double n0 = (north.lo - margin) / 1000, n1 = (north.hi + margin) / 1000;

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

  plvpas(0.08, 0.84, 0.08, 0.9, (n1 - n0) / (e1 - e0));
  plcol0(1);
  plwind(e0, e1, n0, n1);

  if (map.grid) {
    // One filled cell per site.
    for (std::size_t i = 0; i < sites.size() && i < map.values.size(); ++i) {
      const Site& s = sites[i];
      PLFLT x[4] = {(s.y - half_dy) / 1000, (s.y + half_dy) / 1000, (s.y + half_dy) / 1000,
                    (s.y - half_dy) / 1000};
      PLFLT y[4] = {(s.x - half_dx) / 1000, (s.x - half_dx) / 1000, (s.x + half_dx) / 1000,
                    (s.x + half_dx) / 1000};
      if (map.values[i] > 0)
        plcol1(shade(map.values[i]));
      else
        plcol0(5);
      plfill(4, x, y);
    }
  } else {
    // Dots of a radius that keeps a few thousand sites apart.
    const double radius = (e1 - e0) / (sites.size() > 2000 ? 400 : sites.size() > 200 ? 160 : 70);
    constexpr int sides = 16;
    for (std::size_t i = 0; i < sites.size() && i < map.values.size(); ++i) {
      PLFLT x[sides], y[sides];
      for (int k = 0; k < sides; ++k) {
        const double a = 2 * std::numbers::pi * k / sides;
        x[k] = sites[i].y / 1000 + radius * std::cos(a);
        y[k] = sites[i].x / 1000 + radius * std::sin(a);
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
    fx[k] = fault.y[k % 4] / 1000;
    fy[k] = fault.x[k % 4] / 1000;
  }
  plwidth(2);
  plline(5, fx, fy);
  plwidth(5);
  plline(2, fx + 2, fy + 2);
  plwidth(1);
  PLFLT ex = map.epicentre_y / 1000, ey = map.epicentre_x / 1000;
  plcol0(3);
  plschr(0, 1.6);
  plstring(1, &ex, &ey, "★");
  plschr(0, 0.62);
  plcol0(1);
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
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
