// The tool's comma-separated tables, built in memory so that tests need no files. Every table
// begins with the header lines of the run (source, sign, corrections, units), each written as a
// comment line "# ...", then one line of column names.
#pragma once

#include <string>
#include <vector>

#include "wave/intensity.h"
#include "wave/waveform.h"

namespace duvore::wave {

// Time histories of one point: time (s), then acceleration, velocity and displacement of x, y,
// z in the units of `scale`.
void append_motion_csv(std::string& out, const std::vector<std::string>& header, const Motion& m,
                       const UnitScale& scale);

// The intensity measures of all points: rows x, y, z (PGA, PGV, PGD of each component),
// RotD50 and RotD100 (of the horizontal pair), and JMA (the filtered level, the computed and
// the reported intensity and the class), per point.
void append_measures_csv(std::string& out, const std::vector<std::string>& header,
                         const std::vector<PointMeasures>& points, const UnitScale& scale);

// Response spectra: one row per period, one column per point and component (x, y, z, RotD50,
// RotD100) of pseudo-spectral acceleration. All points share the periods and damping.
void append_response_csv(std::string& out, const std::vector<std::string>& header,
                         const std::vector<PointMeasures>& points, const UnitScale& scale);

// A number as the tables write it: seven significant digits in exponent form, without the
// padding of its field ("0.1234567E-02", "-0.1000000E+01"); nothing (an empty field) for a
// value that is not finite.
void append_number(std::string& out, double v);

}  // namespace duvore::wave
