// The tool's comma-separated output tables, written to streams so that tests need no files.
#pragma once

#include <array>
#include <ostream>
#include <vector>

#include "wave/intensity.h"
#include "wave/response.h"
#include "wave/waveform.h"

namespace duvore::wave {

// Intensity measures of one component.
struct ComponentMeasures {
  Peak pga, pgv, pgd;  // m/s^2, m/s, m
  double arias = 0;    // m/s
  Duration d5_95;      // s
  double cav = 0;      // m/s
};
ComponentMeasures measure(const Motion& m, int component);

// Time histories of one point: time, then acceleration, velocity, displacement of x, y, z.
void write_motion_csv(std::ostream& out, const Motion& m);

// Header of the intensity table, then one row per point and component (x, y, z).
void write_measures_header(std::ostream& out);
void write_measures_rows(std::ostream& out, int point, const std::array<ComponentMeasures, 3>& c);

// Header of the response-spectrum table, then the rows of one point: for each component, one
// row per period. psa[c][i] etc. belong to periods[i].
void write_response_header(std::ostream& out);
void write_response_rows(std::ostream& out, int point, double damping,
                         const std::vector<double>& periods,
                         const std::array<std::vector<OscillatorPeak>, 3>& peaks);

}  // namespace duvore::wave
