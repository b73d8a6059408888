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

struct Point {
  double e = 0, n = 0;
};

// Plot coordinates: east (y) across, north (x) up, in km; or longitude across and latitude up,
// in degrees, longitudes unwrapped about the origin's.
class MapCoordinates {
 public:
  explicit MapCoordinates(const MapData& map) : map_(map) {}
  bool degrees() const { return map_.frame != nullptr; }
  bool grid() const { return map_.grid || map_.grid_lonlat; }

  Point from_frame(double x, double y) const {
    if (!degrees()) return Point{y / 1000, x / 1000};
    const geo::LonLat p = map_.frame->to_lonlat({x, y});
    return Point{unwrap(p.lon), p.lat};
  }
  Point site(std::size_t i) const {
    const Site& s = (*map_.sites)[i];
    return degrees() ? Point{unwrap((*map_.lonlat)[i].lon), (*map_.lonlat)[i].lat}
                     : Point{s.y / 1000, s.x / 1000};
  }
  // The cells of a grid: four corners per site.
  void cell(std::size_t i, Point (&c)[4]) const {
    const Site& s = (*map_.sites)[i];
    if (map_.grid_lonlat) {
      const double hl = map_.grid_lonlat->dlon / 2, hb = map_.grid_lonlat->dlat / 2;
      const Point p = site(i);
      c[0] = {p.e - hl, p.n - hb}, c[1] = {p.e + hl, p.n - hb}, c[2] = {p.e + hl, p.n + hb},
      c[3] = {p.e - hl, p.n + hb};
    } else {
      const double hx = map_.grid->dx / 2, hy = map_.grid->dy / 2;
      c[0] = from_frame(s.x - hx, s.y - hy), c[1] = from_frame(s.x - hx, s.y + hy);
      c[2] = from_frame(s.x + hx, s.y + hy), c[3] = from_frame(s.x + hx, s.y - hy);
    }
  }

 private:
  double unwrap(double lon) const {
    return map_.frame->origin().lon + std::remainder(lon - map_.frame->origin().lon, 360.0);
  }
  const MapData& map_;
};

// The fault's surface projection (corners in the order of gmpe::corners) and the epicentre.
struct FaultMarks {
  Point corners[4];
  Point epicentre;
};

FaultMarks fault_marks(const MapData& map, const MapCoordinates& at) {
  const gmpe::Corners fault = gmpe::corners(map.fault);
  FaultMarks marks;
  for (int k = 0; k < 4; ++k) marks.corners[k] = at.from_frame(fault.x[k], fault.y[k]);
  marks.epicentre = at.from_frame(map.epicentre_x, map.epicentre_y);
  return marks;
}

// The plotted window: the fault, the epicentre and every site (or cell) with a margin, and the
// squeeze of its east axis (degrees of longitude are shorter than degrees of latitude by
// cos(latitude)).
struct Window {
  double e0 = 0, e1 = 0, n0 = 0, n1 = 0;
  double squeeze = 1;
};

Window window_of(const MapData& map, const MapCoordinates& at, const FaultMarks& marks) {
  Range east{marks.epicentre.e, marks.epicentre.e}, north{marks.epicentre.n, marks.epicentre.n};
  for (const Point& p : marks.corners) {
    east.add(p.e);
    north.add(p.n);
  }
  for (std::size_t i = 0; i < map.sites->size(); ++i) {
    Point c[4];
    if (at.grid())
      at.cell(i, c);
    else
      c[0] = c[1] = c[2] = c[3] = at.site(i);
    for (const Point& p : c) {
      east.add(p.e);
      north.add(p.n);
    }
  }
  Window w;
  w.squeeze = at.degrees() ? std::cos(map.frame->origin().lat * std::numbers::pi / 180) : 1;
  const double floor = at.degrees() ? 1e-5 : 1e-3;  // about 1 m
  const double margin =
      0.04 * std::max({(east.hi - east.lo) * w.squeeze, north.hi - north.lo, floor});
  w.e0 = east.lo - margin / w.squeeze, w.e1 = east.hi + margin / w.squeeze;
  w.n0 = north.lo - margin, w.n1 = north.hi + margin;
  return w;
}

// Colours: log10 of the positive values, blue (low) to red (high).
struct Colours {
  double lo = -1, hi = 0;  // log10 of the values at the ends of the scale
  double shade(double v) const { return (std::log10(v) - lo) / (hi - lo); }
};

Colours colours_of(const std::vector<double>& values) {
  double vlo = 0, vhi = 0;
  bool any = false;
  for (double v : values)
    if (v > 0) {
      const double l = std::log10(v);
      vlo = any ? std::min(vlo, l) : l;
      vhi = any ? std::max(vhi, l) : l;
      any = true;
    }
  if (!any) vlo = -1, vhi = 0;
  if (vhi - vlo < 1e-6) vlo -= 0.5, vhi += 0.5;
  return {vlo, vhi};
}

void set_colour_scale() {
  const PLFLT pos[] = {0, 0.25, 0.5, 0.75, 1}, red[] = {0.1, 0.1, 0.95, 0.95, 0.6},
              green[] = {0.2, 0.7, 0.9, 0.45, 0.0}, blue[] = {0.8, 0.9, 0.2, 0.1, 0.1};
  plscmap1l(1, 5, pos, red, green, blue, nullptr);
}

// The colour of a site's value; grey for a non-positive one.
void site_colour(double value, const Colours& colours) {
  if (value > 0)
    plcol1(colours.shade(value));
  else
    plcol0(5);
}

// One filled cell per site.
void draw_cells(const MapData& map, const MapCoordinates& at, const Colours& colours) {
  for (std::size_t i = 0; i < map.sites->size() && i < map.values.size(); ++i) {
    Point c[4];
    at.cell(i, c);
    PLFLT x[4] = {c[0].e, c[1].e, c[2].e, c[3].e};
    PLFLT y[4] = {c[0].n, c[1].n, c[2].n, c[3].n};
    site_colour(map.values[i], colours);
    plfill(4, x, y);
  }
}

// Dots of a radius that keeps a few thousand sites apart.
void draw_dots(const MapData& map, const MapCoordinates& at, const Window& w,
               const Colours& colours) {
  const std::size_t n = map.sites->size();
  const double radius = (w.e1 - w.e0) * w.squeeze / (n > 2000 ? 400 : n > 200 ? 160 : 70);
  constexpr int sides = 16;
  for (std::size_t i = 0; i < n && i < map.values.size(); ++i) {
    const Point p = at.site(i);
    PLFLT x[sides], y[sides];
    for (int k = 0; k < sides; ++k) {
      const double a = 2 * std::numbers::pi * k / sides;
      x[k] = p.e + radius / w.squeeze * std::cos(a);
      y[k] = p.n + radius * std::sin(a);
    }
    site_colour(map.values[i], colours);
    plfill(sides, x, y);
    plcol0(1);
    plline(sides, x, y);
  }
}

// The fault's surface projection and its upper edge, then the epicentre; the axes.
void draw_fault_and_axes(const FaultMarks& marks, bool degrees) {
  plcol0(1);
  PLFLT fx[5], fy[5];
  for (int k = 0; k < 5; ++k) {
    fx[k] = marks.corners[k % 4].e;
    fy[k] = marks.corners[k % 4].n;
  }
  plwidth(2);
  plline(5, fx, fy);
  plwidth(5);
  plline(2, fx + 2, fy + 2);
  plwidth(1);
  PLFLT ex = marks.epicentre.e, ey = marks.epicentre.n;
  plcol0(3);
  plschr(0, 1.6);
  plstring(1, &ex, &ey, "★");
  plschr(0, 0.62);
  plcol0(1);
  // Degrees need room for their decimals (PLplot's default field of five characters would print
  // 136.95 as 137.0, two ticks with one label).
  if (degrees) {
    plsxax(8, 0);
    plsyax(8, 0);
  }
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  if (degrees)
    pllab("longitude (deg E)", "latitude (deg N)", "");
  else
    pllab("east, y (km)", "north, x (km)", "");
}

// The colour bar in 64 shades (filled like the cells; PLplot's gradient bar leaks a cairo
// pattern per plot), with ticks at steps of 1, 2, 5 (or finer for a narrow range: log_ticks)
// labelled in values, so that a site's value can be read off it.
void draw_colour_bar(const Colours& colours, const std::string& quantity) {
  const double vlo = colours.lo, vhi = colours.hi;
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
  plmtex("r", 6, 0.5, 0.5, quantity.c_str());
  plschr(0, 0.62);
}

}  // namespace

void draw_map(const std::string& path, const MapData& map) {
  fmtio::OutputFile file(path);
  wave::Page page(map_width, map_height);
  wave::page_heading(map.title, map.notes);
  const MapCoordinates at(map);
  const FaultMarks marks = fault_marks(map, at);
  const Window w = window_of(map, at, marks);
  const Colours colours = colours_of(map.values);
  set_colour_scale();
  plvpas(0.08, 0.84, 0.08, 0.9, (w.n1 - w.n0) / ((w.e1 - w.e0) * w.squeeze));
  plcol0(1);
  plwind(w.e0, w.e1, w.n0, w.n1);
  if (at.grid())
    draw_cells(map, at, colours);
  else
    draw_dots(map, at, w, colours);
  draw_fault_and_axes(marks, at.degrees());
  draw_colour_bar(colours, map.quantity);
  page.finish(file);
}

}  // namespace duvore::ensemble
