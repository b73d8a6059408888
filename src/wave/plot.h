// PNG plots of the time histories and response spectra, drawn with PLplot's cairo PNG device.
// PLplot keeps global state, so plots are drawn one at a time, from one thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wave/intensity.h"
#include "wave/waveform.h"

namespace duvore::wave {

// A page drawn into an RGB buffer by PLplot's memcairo device (the same cairo rendering as its
// PNG device) and written by libpng at compression level 1: the PNG device compresses at
// zlib's default level, which took most of the time of a full run. Between construction and
// finish() the PLplot calls draw on this page.
class Page {
 public:
  Page(int width, int height);
  // Ends the plot and writes the PNG file. Throws WriteError.
  void finish(const std::string& file);

 private:
  void write_png(const std::string& file) const;
  int width_, height_;
  std::vector<unsigned char> rgb_;
};

// A plot is written under a temporary name and renamed into place, so that a failed or
// interrupted run never leaves a half-written picture under the final name. The file is probed
// before drawing, so that an unwritable folder fails early (WriteError).
std::string temporary_for(const std::string& path);
void commit(const std::string& temp, const std::string& path);

// Title and notes across the top of the page.
void page_heading(const std::string& title, const std::string& notes);

inline constexpr int kMotionPlotWidth = 1500, kMotionPlotHeight = 1000;
inline constexpr int kResponsePlotWidth = 1200, kResponsePlotHeight = 900;

// Nine panels: acceleration, velocity and displacement (rows) of x, y and z (columns), in the
// units of `scale`, with a title line and a line of notes (the corrections) above them.
void plot_motion(const std::string& path, const Motion& m, const UnitScale& scale,
                 const std::string& title, const std::string& notes);

// Pseudo-spectral acceleration against period on log-log axes, four panels (x, y, z and RotD50
// of the horizontal pair), one curve per point.
void plot_response(const std::string& path, const std::vector<PointMeasures>& points,
                   const UnitScale& scale, const std::string& title, const std::string& notes);

// Reduces a series to at most 2*bins points that draw the same picture at a resolution of
// `bins` columns: the smallest and the largest sample of each column, in time order.
std::pair<std::vector<double>, std::vector<double>> column_extremes(const std::vector<double>& y,
                                                                    double dt, int bins);

}  // namespace duvore::wave
