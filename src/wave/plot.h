// PNG plots of the time histories and response spectra (PLplot, cairo PNG device). Without
// PLplot at build time plots_available() is false and the plot functions throw WaveError.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "wave/waveform.h"

namespace duvore::wave {

bool plots_available();

// Nine panels: acceleration, velocity and displacement (rows) of x, y and z (columns).
void plot_motion(const std::string& path, const Motion& m, const std::string& title);

// Pseudo-spectral acceleration against period, log-log, one curve per component.
void plot_response(const std::string& path, const std::vector<double>& periods,
                   const std::array<std::vector<double>, 3>& psa, double damping,
                   const std::string& title);

}  // namespace duvore::wave
