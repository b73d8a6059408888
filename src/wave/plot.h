// PNG plots of the time histories and response spectra, drawn with PLplot's cairo PNG device.
// PLplot keeps global state, so plots are drawn one at a time, from one thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wave/intensity.h"
#include "wave/waveform.h"

namespace duvore::wave {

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
