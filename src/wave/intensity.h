// The intensity measures of one observation point, from its time histories.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "wave/rotd.h"
#include "wave/waveform.h"

namespace duvore::wave {

// Largest absolute sample; units of the series.
double peak(std::span<const double> x);

// All measures of one point, in SI units (m/s^2, m/s, m); the JMA level in cm/s^2.
struct PointMeasures {
  std::array<double, 3> pga{}, pgv{}, pgd{};  // x, y, z
  RotD pga_rotd, pgv_rotd, pgd_rotd;          // of the horizontal pair (x, y)
  std::vector<double> periods;                // s
  double damping = 0;
  std::array<std::vector<double>, 3> psa;  // pseudo-spectral acceleration per period, x, y, z
  std::vector<RotD> psa_rotd;              // per period, of the horizontal oscillators
  double jma_level = 0;                    // cm/s^2
  double jma_computed = 0;                 // 2 log10(a) + 0.94 before rounding
  double jma_reported = 0;                 // rounded as the agency reports it
  std::string jma_class;
};

// The horizontal oscillators are rotated with the ground motion: the response to the rotated
// record x cos + y sin is u_x cos + u_y sin, so RotD of PSA uses the two response histories
// (Boore, 2010) and needs no oscillator per direction.
PointMeasures measure_point(const Motion& m, const std::vector<double>& periods, double damping);

}  // namespace duvore::wave
