#include "wave/plot.h"

#include <plplot.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "fmtio/printf.h"
#include "wave/wave_error.h"

namespace duvore::wave {

Page::Page(int width, int height)
    : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3, 255) {
  plsdev("memcairo");
  plsmem(width, height, rgb_.data());
  // Black frame and labels, then blue, red and green curves and grey notes.
  const PLINT r[] = {255, 0, 0, 200, 0, 110};
  const PLINT g[] = {255, 0, 60, 0, 130, 110};
  const PLINT b[] = {255, 0, 200, 0, 0, 110};
  plscmap0(r, g, b, 6);
  plinit();
  pladv(0);
}

void Page::finish(fmtio::OutputFile& file) {
  plend();
  encode_png(file.buffer(), file.path().string());
  file.written();
  file.commit();
}

namespace {

void append_png(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}
void no_flush(png_structp /*png*/) {}

}  // namespace

void Page::encode_png(std::string& out, const std::string& name) const {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;  // libpng reports failures by longjmp
  if (ok) {
    png_set_write_fn(png, &out, append_png, no_flush);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
      png_write_row(
          png, rgb_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) throw WriteError(name + ": cannot encode the plot");
}

void page_heading(const std::string& title, const std::string& notes) {
  plvpor(0, 1, 0, 1);
  plwind(0, 1, 0, 1);
  plcol0(1);
  plschr(0, 0.9);
  plptex(0.5, 0.965, 1, 0, 0.5, title.c_str());
  plschr(0, 0.55);
  plcol0(5);
  plptex(0.5, 0.935, 1, 0, 0.5, notes.c_str());
  plschr(0, 0.62);
}

namespace {

constexpr const char* component_names[3] = {"x", "y", "z"};

double half_range(const std::vector<double>& y, double scale) {
  double m = 0;
  for (double v : y) m = std::max(m, std::abs(v * scale));
  return m > 0 ? 1.08 * m : 1.0;
}

// Colour (cmap0 index) of the i-th model: blue, red, green, then again.
PLINT model_colour(std::size_t i) { return static_cast<PLINT>(2 + i % 3); }

void horizontal_line(double x0, double x1, double y) {
  const PLFLT x[2] = {x0, x1}, yy[2] = {y, y};
  plline(2, x, yy);
}

// Lowest and highest log10 of the positive values, widened to whole decades.
std::pair<double, double> decades(const std::vector<double>& v) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (double x : v)
    if (x > 0 && std::isfinite(x))
      lo = std::min(lo, std::log10(x)), hi = std::max(hi, std::log10(x));
  if (lo > hi) return {0, 1};
  lo = std::floor(lo);
  hi = std::ceil(hi);
  if (hi <= lo) hi = lo + 1;
  return {lo, hi};
}

std::vector<double> log10_of(const std::vector<double>& v) {
  std::vector<double> r;
  r.reserve(v.size());
  for (double x : v) r.push_back(std::log10(x));
  return r;
}

}  // namespace

namespace {

// Shades a band between two curves over x (their points in order, then back).
void shade_band(const std::vector<double>& x, const std::vector<double>& lo,
                const std::vector<double>& hi) {
  std::vector<PLFLT> px, py;
  for (std::size_t k = 0; k < x.size(); ++k)
    if (std::isfinite(lo[k]) && std::isfinite(hi[k])) px.push_back(x[k]), py.push_back(lo[k]);
  for (std::size_t k = x.size(); k-- > 0;)
    if (std::isfinite(lo[k]) && std::isfinite(hi[k])) px.push_back(x[k]), py.push_back(hi[k]);
  if (px.size() >= 3) plfill(static_cast<PLINT>(px.size()), px.data(), py.data());
}

// A legend entry in a window of 0 ... 1: a line sample (or a dot) and its text.
void legend_entry(double y, PLINT colour, PLINT style, double width, const std::string& text,
                  bool dot = false) {
  plcol0(colour);
  pllsty(style);
  plwidth(width);
  const PLFLT xs[2] = {0.02, 0.12}, ys[2] = {y, y};
  plline(2, xs, ys);
  if (dot) {
    PLFLT x = 0.07, yy = y;
    plpoin(1, &x, &yy, 17);
  }
  plwidth(1);
  pllsty(1);
  plcol0(1);
  plptex(0.15, y, 1, 0, 0, text.c_str());
}

// The ratio band 0.69 ... 1.44 (dashed) and zero (solid), grey, across x0 ... x1.
void ratio_band(double x0, double x1) {
  plcol0(5);
  horizontal_line(x0, x1, 0);
  pllsty(2);
  horizontal_line(x0, x1, std::log(0.69));
  horizontal_line(x0, x1, std::log(1.44));
  pllsty(1);
}

// Light colours for the shaded spread (cmap0 entries 6 on, set here).
void light_colours() {
  const PLINT r[] = {200, 255, 200}, g[] = {215, 205, 235}, b[] = {255, 205, 200};
  for (int i = 0; i < 3; ++i) plscol0(6 + i, r[i], g[i], b[i]);
}

}  // namespace

namespace {

// The half-height of the bias panels: the largest mean, sigma and (for the first model) spread,
// at least 1, rounded up to a half and at most 4.
double bias_range(const std::vector<BiasCurve>& curves) {
  double ymax = 1.0;
  auto widen = [&ymax](double v) {
    if (std::isfinite(v)) ymax = std::max(ymax, std::abs(v));
  };
  for (const BiasCurve& c : curves) {
    for (std::size_t k = 0; k < c.mean.size(); ++k) {
      widen(c.mean[k]);
      widen(c.sigma[k]);
    }
    if (!curves.empty() && &c == &curves.front()) {
      for (double v : c.p16) widen(v);
      for (double v : c.p84) widen(v);
    }
    if (c.has_pga) widen(c.pga_mean), widen(c.pga_sigma), widen(c.pga_p16), widen(c.pga_p84);
    if (c.has_pgv) widen(c.pgv_mean), widen(c.pgv_sigma), widen(c.pgv_p16), widen(c.pgv_p84);
  }
  return std::min(std::ceil(ymax * 1.1 * 2) / 2, 4.0);
}

constexpr double bias_period_lo = -2, bias_period_hi = 1;  // log10 of the periods' axis
// The colours of the distance bins: red, green, blue, black.
constexpr PLINT bias_bin_colour[bias_distance_bins] = {3, 4, 2, 1};

// Upper left: PSA over period, every model, the first one's spread; the curve after a fit.
void draw_psa_bias(const std::vector<BiasCurve>& curves, const BiasAfter* after, double ymax) {
  const double xlo = bias_period_lo, xhi = bias_period_hi;
  plvpor(0.07, 0.62, 0.53, 0.87);
  plcol0(1);
  plwind(xlo, xhi, -ymax, ymax);
  if (!curves.empty() && !curves.front().periods.empty()) {
    const BiasCurve& c = curves.front();
    plcol0(6);
    shade_band(log10_of(c.periods), c.p16, c.p84);
  }
  plcol0(1);
  plbox("bcgnstl", 0, 0, "bcgnstv", 0, 0);
  pllab("period (s)", "ln(simulated / model median)",
        "PSA (5 % damping): mean over the points, and their spread");
  ratio_band(xlo, xhi);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const BiasCurve& c = curves[i];
    if (c.periods.empty()) continue;
    plcol0(model_colour(i));
    const std::vector<double> x = log10_of(c.periods);
    std::vector<double> down;
    for (double v : c.sigma) down.push_back(-v);
    plwidth(2.5);
    plline(static_cast<PLINT>(x.size()), x.data(), c.mean.data());
    plwidth(1);
    pllsty(3);
    plline(static_cast<PLINT>(x.size()), x.data(), c.sigma.data());
    plline(static_cast<PLINT>(x.size()), x.data(), down.data());
    pllsty(1);
  }
  if (after != nullptr && !after->periods.empty()) {
    plcol0(1);
    const std::vector<double> x = log10_of(after->periods);
    pllsty(2);
    plwidth(2);
    plline(static_cast<PLINT>(x.size()), x.data(), after->mean.data());
    plwidth(1);
    pllsty(1);
    plssym(0, 0.9);
    plpoin(static_cast<PLINT>(x.size()), x.data(), after->mean.data(), 17);
  }
}

// Lower left: the first model's bias per distance bin.
void draw_bias_by_distance(const std::vector<BiasCurve>& curves, double ymax) {
  const double xlo = bias_period_lo, xhi = bias_period_hi;
  plvpor(0.07, 0.62, 0.08, 0.42);
  plcol0(1);
  plwind(xlo, xhi, -ymax, ymax);
  plbox("bcgnstl", 0, 0, "bcgnstv", 0, 0);
  const std::string lower_title =
      (curves.empty() ? std::string() : curves.front().model) + ": mean by rupture distance";
  pllab("period (s)", "ln(simulated / model median)", lower_title.c_str());
  ratio_band(xlo, xhi);
  if (curves.empty()) return;
  const BiasCurve& c = curves.front();
  const std::vector<double> x = log10_of(c.periods);
  for (std::size_t b = 0; b < bias_distance_bins; ++b) {
    if (c.bin_points[b] == 0 || c.by_distance[b].size() != x.size()) continue;
    plcol0(bias_bin_colour[b]);
    plwidth(2);
    plline(static_cast<PLINT>(x.size()), x.data(), c.by_distance[b].data());
    plwidth(1);
  }
}

// Right: PGA and PGV, with the spread of the points as bars; PGA after a fit.
void draw_peak_bias(const std::vector<BiasCurve>& curves, const BiasAfter* after, double ymax) {
  plvpor(0.67, 0.79, 0.53, 0.87);
  plcol0(1);
  plwind(0.4, 2.6, -ymax, ymax);
  plbox("bc", 0, 0, "bcgnstv", 0, 0);
  pllab("", "", "PGA and PGV");
  plmtex("b", 1.5, 0.273, 0.5, "PGA");
  plmtex("b", 1.5, 0.727, 0.5, "PGV");
  ratio_band(0.4, 2.6);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const BiasCurve& c = curves[i];
    const double dx =
        (static_cast<double>(i) - 0.5 * (static_cast<double>(curves.size()) - 1)) * 0.25;
    for (int q = 0; q < 2; ++q) {
      if (!(q == 0 ? c.has_pga : c.has_pgv)) continue;
      PLFLT x = 1 + q + dx, y = q == 0 ? c.pga_mean : c.pgv_mean;
      const double sigma = q == 0 ? c.pga_sigma : c.pgv_sigma;
      const PLFLT bx[2] = {x, x},
                  by[2] = {q == 0 ? c.pga_p16 : c.pgv_p16, q == 0 ? c.pga_p84 : c.pgv_p84};
      plcol0(static_cast<PLINT>(6 + i % 3));
      plwidth(6);
      plline(2, bx, by);
      plwidth(1);
      plcol0(model_colour(i));
      plssym(0, 1.6);
      plpoin(1, &x, &y, 17);
      pllsty(3);
      horizontal_line(x - 0.1, x + 0.1, sigma);
      horizontal_line(x - 0.1, x + 0.1, -sigma);
      pllsty(1);
    }
  }
  if (after != nullptr && after->has_pga) {
    plcol0(1);
    PLFLT x = 1 + 0.35, y = after->pga;
    plssym(0, 1.2);
    plpoin(1, &x, &y, 17);
  }
}

// The legend, below the right panel, beside the lower one.
void draw_bias_legend(const std::vector<BiasCurve>& curves, const BiasAfter* after) {
  std::array<std::string, bias_distance_bins> bin_label;
  for (std::size_t b = 0; b < bias_distance_bins; ++b) {
    bin_label[b] = b + 1 < bias_distance_bins
                       ? fmtio::printf_string("Rrup %g-%g km", bias_distance_edges[b],
                                              bias_distance_edges[b + 1])
                       : fmtio::printf_string("Rrup >= %g km", bias_distance_edges[b]);
  }
  plvpor(0.67, 0.99, 0.08, 0.44);
  plwind(0, 1, 0, 1);
  plschr(0, 0.55);
  double y = 0.96;
  const double step = 0.07;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const std::string text = curves[i].periods.empty() ? curves[i].model + " (PGA, PGV only)"
                                                       : curves[i].model + ": mean";
    legend_entry(y, model_colour(i), 1, 2.5, text);
    y -= step;
  }
  legend_entry(y, 5, 3, 1, "+-sigma of each model");
  y -= step;
  if (!curves.empty()) {
    plcol0(6);
    const PLFLT bx[4] = {0.02, 0.12, 0.12, 0.02}, by[4] = {y - 0.02, y - 0.02, y + 0.02, y + 0.02};
    plfill(4, bx, by);
    plcol0(1);
    plptex(0.15, y, 1, 0, 0, (curves.front().model + ": 16 to 84 % of the points (bars)").c_str());
    y -= step;
  }
  legend_entry(y, 5, 2, 1, "ratio 0.69 and 1.44");
  y -= step;
  if (after != nullptr) {
    legend_entry(y, 1, 2, 2, after->label, true);
    y -= step;
  }
  y -= step;
  plcol0(1);
  plptex(0.02, y, 1, 0, 0, "by distance (lower panel):");
  y -= step;
  if (!curves.empty())
    for (std::size_t b = 0; b < bias_distance_bins; ++b) {
      if (curves.front().bin_points[b] == 0) continue;
      legend_entry(y, bias_bin_colour[b], 1, 2,
                   bin_label[b] + " (" + std::to_string(curves.front().bin_points[b]) + ")");
      y -= step;
    }
  plschr(0, 0.62);
}

}  // namespace

void plot_gmpe_bias(const std::string& path, const std::vector<BiasCurve>& curves,
                    const std::string& title, const std::string& notes, const BiasAfter* after) {
  fmtio::OutputFile file(path);
  Page page(gmpe_bias_plot_width, gmpe_bias_plot_height);
  page_heading(title, notes);
  plscmap0n(9);
  light_colours();
  const double ymax = bias_range(curves);
  draw_psa_bias(curves, after, ymax);
  draw_bias_by_distance(curves, ymax);
  draw_peak_bias(curves, after, ymax);
  draw_bias_legend(curves, after);
  page.finish(file);
}

namespace {

// The size of the simulated points' dots: smaller the more there are.
double dot_size(std::size_t points) { return points > 200 ? 0.6 : points > 30 ? 0.9 : 1.3; }

// The panel's window, whole decades of rupture distance and of the values: the points, their
// spread, and the models' medians +-sigma.
struct DecadeWindow {
  double xlo, xhi, ylo, yhi;
};

DecadeWindow distance_window(const DistancePanel& d) {
  std::vector<double> xs(d.rrup), ys(d.rotd50);
  ys.insert(ys.end(), d.larger.begin(), d.larger.end());
  ys.insert(ys.end(), d.lo.begin(), d.lo.end());
  ys.insert(ys.end(), d.hi.begin(), d.hi.end());
  for (const DistanceCurve& c : d.curves) {
    xs.insert(xs.end(), c.rrup.begin(), c.rrup.end());
    for (std::size_t k = 0; k < c.median.size(); ++k) {
      ys.push_back(c.median[k] * std::exp(c.sigma[k]));
      ys.push_back(c.median[k] * std::exp(-c.sigma[k]));
    }
  }
  const auto [xlo, xhi] = decades(xs);
  const auto [ylo, yhi] = decades(ys);
  return {xlo, xhi, ylo, yhi};
}

// Each model's median (solid) and +-sigma (dashed) over distance.
void draw_model_curves(const DistancePanel& d) {
  for (const DistanceCurve& c : d.curves) {
    plcol0(model_colour(c.colour));
    const std::vector<double> x = log10_of(c.rrup);
    std::vector<double> med, up, down;
    for (std::size_t k = 0; k < c.median.size(); ++k) {
      med.push_back(std::log10(c.median[k]));
      up.push_back(std::log10(c.median[k] * std::exp(c.sigma[k])));
      down.push_back(std::log10(c.median[k] * std::exp(-c.sigma[k])));
    }
    if (x.empty()) continue;
    plwidth(2);
    plline(static_cast<PLINT>(x.size()), x.data(), med.data());
    plwidth(1);
    pllsty(2);
    plline(static_cast<PLINT>(x.size()), x.data(), up.data());
    plline(static_cast<PLINT>(x.size()), x.data(), down.data());
    pllsty(1);
  }
}

// The simulated values at log10 distances x: their spread as bars, RotD50 as dots, the larger
// horizontal as squares.
void draw_simulated(const DistancePanel& d, const std::vector<double>& x) {
  if (d.lo.size() == x.size() && d.hi.size() == x.size()) {
    plcol0(5);
    for (std::size_t i = 0; i < x.size(); ++i)
      if (d.lo[i] > 0 && d.hi[i] > 0) {
        const PLFLT bx[2] = {x[i], x[i]}, by[2] = {std::log10(d.lo[i]), std::log10(d.hi[i])};
        plline(2, bx, by);
      }
  }
  plcol0(1);
  plssym(0, dot_size(d.rrup.size()));
  if (x.empty()) return;
  const std::vector<double> y = log10_of(d.rotd50);
  plpoin(static_cast<PLINT>(x.size()), x.data(), y.data(), 17);
  if (d.larger.size() == x.size()) {
    const std::vector<double> y2 = log10_of(d.larger);
    plssym(0, 0.6);
    plpoin(static_cast<PLINT>(x.size()), x.data(), y2.data(), 6);
  }
}

// The residuals against the first model, with its +-sigma, below the values (left edge x0).
void draw_distance_residuals(const DistancePanel& d, double x0, double xlo, double xhi,
                             const std::vector<double>& x) {
  double rmax = 1.0;
  for (double r : d.residual)
    if (std::isfinite(r)) rmax = std::max(rmax, std::abs(r));
  rmax = std::min(std::ceil(rmax * 1.1 * 2) / 2, 4.0);
  plvpor(x0, x0 + 0.40, 0.16, 0.41);
  plcol0(1);
  plwind(xlo, xhi, -rmax, rmax);
  plbox("bcgnstl", 0, 0, "bcgnstv", 0, 0);
  const std::string rtitle = d.title + ": ln(simulated / " + d.residual_model + " median)";
  pllab("rupture distance Rrup (km)", "residual (ln)", rtitle.c_str());
  ratio_band(xlo, xhi);
  if (!d.curves.empty()) {
    const DistanceCurve& c = d.curves.front();
    std::vector<double> cx = log10_of(c.rrup), down;
    for (double v : c.sigma) down.push_back(-v);
    plcol0(model_colour(c.colour));
    pllsty(2);
    plline(static_cast<PLINT>(cx.size()), cx.data(), c.sigma.data());
    plline(static_cast<PLINT>(cx.size()), cx.data(), down.data());
    pllsty(1);
  }
  if (d.residual.size() == x.size() && !x.empty()) {
    plcol0(1);
    plssym(0, dot_size(d.rrup.size()));
    plpoin(static_cast<PLINT>(x.size()), x.data(), d.residual.data(), 17);
  }
}

// The legend of the column (left edge x0), below it.
void draw_distance_legend(const DistancePanel& d, double x0) {
  plvpor(x0, x0 + 0.40, 0.0, 0.10);
  plwind(0, 1, 0, 1);
  plschr(0, 0.55);
  double y = 0.85;
  for (const DistanceCurve& c : d.curves) {
    legend_entry(y, model_colour(c.colour), 1, 2, c.model + " median, +-sigma dashed");
    y -= 0.22;
  }
  const char* sim = d.larger.empty() ? "simulated RotD50 (dots)"
                                     : "simulated RotD50 (dots), larger of x, y (squares)";
  plcol0(1);
  plptex(0.02, y, 1, 0, 0, sim);
  if (!d.spread_label.empty()) plptex(0.02, y - 0.22, 1, 0, 0, ("bars: " + d.spread_label).c_str());
  plschr(0, 0.62);
}

// Column p of the page: the values over distance (top0 ... top1 of the page), the residuals
// below them, the legend.
void draw_distance_column(const DistancePanel& d, std::size_t p, double top0, double top1,
                          bool residuals) {
  const DecadeWindow w = distance_window(d);
  const double x0 = 0.07 + static_cast<double>(p) * 0.49;
  plvpor(x0, x0 + 0.40, top0, top1);
  plcol0(1);
  plwind(w.xlo, w.xhi, w.ylo, w.yhi);
  plbox("bcgnstl", 0, 0, "bcgnstlv", 0, 0);
  const std::string ylabel = d.title + " (" + d.unit + ")";
  pllab("rupture distance Rrup (km)", ylabel.c_str(), d.title.c_str());
  draw_model_curves(d);
  const std::vector<double> x = log10_of(d.rrup);
  draw_simulated(d, x);
  if (residuals) draw_distance_residuals(d, x0, w.xlo, w.xhi, x);
  draw_distance_legend(d, x0);
}

}  // namespace

void plot_gmpe_distance(const std::string& path, const std::vector<DistancePanel>& panels,
                        const std::string& title, const std::string& notes) {
  fmtio::OutputFile file(path);
  Page page(gmpe_distance_plot_width, gmpe_distance_plot_height);
  page_heading(title, notes);
  plscmap0n(9);
  light_colours();
  bool residuals = false;
  for (const DistancePanel& d : panels) residuals = residuals || !d.residual.empty();
  // Rows: the values, then the residuals; the legends at the foot of the page.
  const double top0 = residuals ? 0.56 : 0.22, top1 = 0.86;
  for (std::size_t p = 0; p < panels.size(); ++p)
    draw_distance_column(panels[p], p, top0, top1, residuals);
  page.finish(file);
}

std::vector<double> log_ticks(double lo, double hi, int least) {
  static const std::vector<std::vector<double>> sets = {{1},
                                                        {1, 2, 5},
                                                        {1, 2, 3, 5, 7},
                                                        {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                        {1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9}};
  std::vector<double> ticks;
  if (!(lo > 0) || !(hi >= lo) || !std::isfinite(hi)) return ticks;
  // A relative allowance so that a tick at an end of the range, rounded, still counts.
  const double a = lo * (1 - 1e-9), b = hi * (1 + 1e-9);
  for (const std::vector<double>& set : sets) {
    ticks.clear();
    for (int e = static_cast<int>(std::floor(std::log10(lo))) - 1;
         e <= static_cast<int>(std::ceil(std::log10(hi))); ++e)
      for (double m : set) {
        // m 10^e as the decimal number it names (a division for negative powers, so that
        // 0.2 is the double nearest 0.2).
        const double v = e >= 0 ? m * std::pow(10.0, e) : m / std::pow(10.0, -e);
        if (v >= a && v <= b) ticks.push_back(v);
      }
    if (static_cast<int>(ticks.size()) >= least) break;
  }
  return ticks;
}

std::string tick_label(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

std::pair<std::vector<double>, std::vector<double>> column_extremes(const std::vector<double>& y,
                                                                    double dt, int bins) {
  std::vector<double> tx, ty;
  const std::size_t n = y.size();
  if (n <= 2 * static_cast<std::size_t>(bins)) {
    for (std::size_t j = 0; j < n; ++j) tx.push_back(j * dt), ty.push_back(y[j]);
    return {tx, ty};
  }
  for (int b = 0; b < bins; ++b) {
    const std::size_t lo = n * b / bins, hi = n * (b + 1) / bins;
    std::size_t jmin = lo, jmax = lo;
    for (std::size_t j = lo; j < hi; ++j) {
      if (y[j] < y[jmin]) jmin = j;
      if (y[j] > y[jmax]) jmax = j;
    }
    for (std::size_t j : {std::min(jmin, jmax), std::max(jmin, jmax)}) {
      tx.push_back(j * dt);
      ty.push_back(y[j]);
    }
  }
  return {tx, ty};
}

void plot_motion(const std::string& path, const Motion& m, const UnitScale& scale,
                 const std::string& title, const std::string& notes) {
  fmtio::OutputFile file(path);
  Page page(motion_plot_width, motion_plot_height);
  page_heading(title, notes);
  const double tmax = m.grid.n * m.grid.dt;
  const std::array<const std::array<std::vector<double>, 3>*, 3> rows = {&m.acc, &m.vel, &m.disp};
  const double factor[3] = {scale.acc, scale.vel, scale.disp};
  const std::string quantity[3] = {std::string("acceleration (") + scale.acc_name + ")",
                                   std::string("velocity (") + scale.vel_name + ")",
                                   std::string("displacement (") + scale.disp_name + ")"};
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) {
      const std::vector<double>& y = (*rows[row])[c];
      const double x0 = 0.065 + c * 0.32, y1 = 0.87 - row * 0.29;
      plvpor(x0, x0 + 0.27, y1 - 0.22, y1);
      const double h = half_range(y, factor[row]);
      plcol0(1);
      plwind(0, tmax, -h, h);
      plbox("bcnst", 0, 0, "bcnstv", 0, 0);
      const std::string top = row == 0 ? std::string("component ") + component_names[c] : "";
      pllab(row == 2 ? "time (s)" : "", c == 0 ? quantity[row].c_str() : "", top.c_str());
      auto [tx, ty] = column_extremes(y, m.grid.dt, 800);
      for (double& v : ty) v *= factor[row];
      plcol0(2 + c);
      plline(static_cast<PLINT>(tx.size()), tx.data(), ty.data());
    }
  }
  page.finish(file);
}

void plot_response(const std::string& path, const std::vector<PointMeasures>& points,
                   const UnitScale& scale, const std::string& title, const std::string& notes) {
  fmtio::OutputFile file(path);
  Page page(response_plot_width, response_plot_height);
  page_heading(title, notes);
  // Points coloured along a ramp from blue (first) to red (last).
  const PLFLT pos[] = {0, 0.5, 1}, red[] = {0, 0.1, 0.85}, green[] = {0.2, 0.6, 0.1},
              blue[] = {0.85, 0.2, 0.1};
  plscmap1l(1, 3, pos, red, green, blue, nullptr);
  auto curve = [&](const PointMeasures& p, int panel, std::size_t k) {
    if (panel < 3) return p.psa[panel][k] * scale.acc;
    return p.psa_rotd[k].rotd50 * scale.acc;
  };
  double ymin = 0, ymax = 0;
  double tmin = 1, tmax = 10;
  if (!points.empty() && !points.front().periods.empty()) {
    tmin = points.front().periods.front();
    tmax = points.front().periods.back();
  }
  for (const PointMeasures& p : points)
    for (int panel = 0; panel < 4; ++panel)
      for (std::size_t k = 0; k < p.periods.size(); ++k) {
        const double v = curve(p, panel, k);
        if (v > 0) {
          ymax = std::max(ymax, v);
          ymin = ymin > 0 ? std::min(ymin, v) : v;
        }
      }
  if (!(ymax > 0)) ymin = 1e-3, ymax = 1;
  double ylo = std::floor(std::log10(ymin)), yhi = std::ceil(std::log10(ymax));
  if (yhi <= ylo) yhi = ylo + 1;
  const double xlo = std::log10(tmin), xhi = std::max(std::log10(tmax), xlo + 1e-3);
  const char* panel_title[4] = {"component x", "component y", "component z", "RotD50 of x and y"};
  const std::string ylabel = std::string("pseudo-spectral acceleration (") + scale.acc_name + ")";
  const std::string damping = fmtio::printf_string(
      "period (s), %g %% damping", points.empty() ? 5.0 : 100 * points.front().damping);
  for (int panel = 0; panel < 4; ++panel) {
    const int column = panel % 2, row = panel / 2;
    const double x0 = 0.09 + column * 0.48, y1 = 0.87 - row * 0.45;
    plvpor(x0, x0 + 0.38, y1 - 0.34, y1);
    plcol0(1);
    plwind(xlo, xhi, ylo, yhi);
    plbox("bcnstl", 0, 0, "bcnstlv", 0, 0);
    pllab(damping.c_str(), ylabel.c_str(), panel_title[panel]);
    std::vector<double> x, y;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const PointMeasures& p = points[i];
      x.clear();
      y.clear();
      for (std::size_t k = 0; k < p.periods.size(); ++k) {
        const double v = curve(p, panel, k);
        if (v > 0) {
          x.push_back(std::log10(p.periods[k]));
          y.push_back(std::log10(v));
        }
      }
      plcol1(points.size() > 1 ? static_cast<double>(i) / (points.size() - 1) : 0.0);
      if (!x.empty()) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
      // Labels for a handful of points; beyond that the colour ramp is explained once.
      if (panel == 0 && points.size() <= 10) {
        const std::string label = "point " + std::to_string(i + 1);
        plptex(xlo + 0.04 * (xhi - xlo), yhi - (0.07 + 0.06 * i) * (yhi - ylo), 1, 0, 0,
               label.c_str());
      }
    }
    if (panel == 0 && points.size() > 10) {
      const std::string label = "points 1 (blue) to " + std::to_string(points.size()) + " (red)";
      plcol0(1);
      plptex(xlo + 0.04 * (xhi - xlo), yhi - 0.07 * (yhi - ylo), 1, 0, 0, label.c_str());
    }
  }
  page.finish(file);
}

}  // namespace duvore::wave
