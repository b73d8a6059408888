// PNG plots of the time histories and response spectra, drawn with PLplot's cairo PNG device.
// PLplot keeps global state, so plots are drawn one at a time, from one thread.
#pragma once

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
