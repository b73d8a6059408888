// PNG plots of the time histories and response spectra, drawn with PLplot's cairo PNG device.
// PLplot keeps global state, so plots are drawn one at a time, from one thread.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "wave/intensity.h"
#include "wave/waveform.h"

namespace duvore::fmtio {
class OutputFile;
}  // namespace duvore::fmtio

namespace duvore::wave {

// A page drawn into an RGB buffer by PLplot's memcairo device (the same cairo rendering as its
// PNG device) and encoded by libpng at compression level 1: the PNG device compresses at zlib's
// default level, which took most of the time of a full run; level 1 gives files about a third
// larger in a fraction of the time. Between construction and finish() the PLplot calls draw on
// this page.
class Page {
 public:
  Page(int width, int height);
  // Ends the plot and writes it as PNG through the project's atomic output file (created before
  // drawing, so that an unwritable folder fails early): the picture appears under its name only
  // when complete, and an interrupted run removes the temporary file. Throws WriteError or
  // fmtio::IoError.
  void finish(fmtio::OutputFile& file);

 private:
  void encode_png(std::string& out, const std::string& name) const;
  int width_, height_;
  std::vector<unsigned char> rgb_;
};

// Title and notes across the top of the page.
void page_heading(const std::string& title, const std::string& notes);

inline constexpr int motion_plot_width = 1500, motion_plot_height = 1000;
inline constexpr int response_plot_width = 1200, response_plot_height = 900;

// Nine panels: acceleration, velocity and displacement (rows) of x, y and z (columns), in the
// units of `scale`, with a title line and a line of notes (the corrections) above them.
void plot_motion(const std::string& path, const Motion& m, const UnitScale& scale,
                 const std::string& title, const std::string& notes);

// Pseudo-spectral acceleration against period on log-log axes, four panels (x, y, z and RotD50
// of the horizontal pair), one curve per point.
void plot_response(const std::string& path, const std::vector<PointMeasures>& points,
                   const UnitScale& scale, const std::string& title, const std::string& notes);

inline constexpr int gmpe_bias_plot_width = 1300, gmpe_bias_plot_height = 950;
inline constexpr int gmpe_distance_plot_width = 1400, gmpe_distance_plot_height = 700;

// The rupture distances (km) at which the bias is split: bins from each edge to the next, the
// last one open.
inline constexpr double bias_distance_edges[] = {0, 10, 30, 100};
inline constexpr std::size_t bias_distance_bins = std::size(bias_distance_edges);

// The bias of one model: the mean natural-log residual over the points and the model's mean
// standard deviation, over period (PSA) and for PGA and PGV when the model predicts them; the
// spread of the points' residuals (16th and 84th percentiles over the points); and the mean
// residual of the points in each distance bin (PSA; NaN where a bin has no point).
struct BiasCurve {
  std::string model;
  std::vector<double> periods, mean, sigma;  // PSA
  std::vector<double> p16, p84;              // PSA, over the points
  bool has_pga = false, has_pgv = false;
  double pga_mean = 0, pga_sigma = 0, pgv_mean = 0, pgv_sigma = 0;
  double pga_p16 = 0, pga_p84 = 0, pgv_p16 = 0, pgv_p84 = 0;
  std::array<std::vector<double>, bias_distance_bins> by_distance;  // PSA, per bin
  std::array<int, bias_distance_bins> bin_points{};                 // points in each bin
};

// The bias after a correction (--fit-kappa), drawn over the first curve with its label.
struct BiasAfter {
  std::string label;
  std::vector<double> periods, mean;  // PSA
  bool has_pga = false;
  double pga = 0;
};

// Upper left: ln(simulated / model) over period on a logarithmic axis, one colour per model,
// the first model's spread over the points as a shaded band, each model's +-sigma about zero
// (dotted), the band of ratios 0.69 to 1.44 (dashed) and `after` (black, dashed, with dots);
// lower left: the first model's bias per distance bin; right: PGA and PGV with the spread of
// the points as bars; the legend beside the panels.
void plot_gmpe_bias(const std::string& path, const std::vector<BiasCurve>& curves,
                    const std::string& title, const std::string& notes,
                    const BiasAfter* after = nullptr);

// A model's median and median times exp(+-sigma) against rupture distance.
struct DistanceCurve {
  std::string model;
  std::size_t colour = 0;                   // the model's index among the models, for its colour
  std::vector<double> rrup, median, sigma;  // km, units of the panel, ln
};

struct DistancePanel {
  std::string title, unit;
  std::vector<double> rrup, rotd50;  // simulated, filled circles
  std::vector<double> larger;  // the larger horizontal peak at rrup, open squares; may be empty
  std::vector<DistanceCurve> curves;
};

// Two panels (PGA and PSA at 1 s), log-log against rupture distance.
void plot_gmpe_distance(const std::string& path, const std::vector<DistancePanel>& panels,
                        const std::string& title, const std::string& notes);

// Ticks for a logarithmic axis from lo to hi (positive values): the values m 10^e within the
// range, with the mantissas m of the first of the sets {1}, {1, 2, 5}, {1, 2, 3, 5, 7},
// {1, ..., 9}, {1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9} that gives at least `least` ticks (the
// finest set otherwise), so that values can be read off a colour bar or an axis to about one
// part in two to ten.
std::vector<double> log_ticks(double lo, double hi, int least = 5);

// A tick's label: %g at four significant digits ("0.05", "1.2", "2000", "1.2e+04").
std::string tick_label(double v);

// Reduces a series to at most 2*bins points that draw the same picture at a resolution of
// `bins` columns: the smallest and the largest sample of each column, in time order.
std::pair<std::vector<double>, std::vector<double>> column_extremes(const std::vector<double>& y,
                                                                    double dt, int bins);

}  // namespace duvore::wave
