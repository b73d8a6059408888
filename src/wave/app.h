// The command line of duvore-wave and one complete run of it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "geo/frame.h"
#include "wave/result_file.h"
#include "wave/study_options.h"
#include "wave/wave_error.h"
#include "wave/waveform.h"

namespace duvore::wave {

// The options of duvore-wave: the corrections group shared with duvore-ensemble
// (wave/study_options.h) and the tool's own. A new option of the tool: a field here and one
// entry in command_line (app.cpp).
struct Options : CorrectionOptions {
  std::string result_file = "grfault.axyz";
  std::optional<SignConvention> sign;  // empty: from the run listing beside the result file
  std::string out_dir;                 // empty: the folder "wave" beside the result file
  bool gmpe = false;                   // compare with ground-motion models
  std::optional<double> vs30;          // m/s, for the models
  std::string input_file;              // empty: varnak2x-in.csv beside the result file
  bool help = false;
  // --origin: the input file's x = y = 0 on the WGS84 ellipsoid; the points' longitude and
  // latitude in points.csv, the point tables' headers and the plots' titles.
  std::optional<geo::LonLat> origin;
};

// Parses the arguments after the program name. Throws UsageError with a one-line message.
Options parse_options(const std::vector<std::string>& args);

// The text of --help.
std::string usage_text();

// The output folder of `options`: -o DIR, or the folder "wave" beside the result file.
std::string output_folder(const Options& options);

// The run's input file: --input, or varnak2x-in.csv (the name the program asks for) beside the
// result file.
std::string input_path(const Options& options);

// Reads the result file, decides its sign convention and time step, writes every output into
// the output folder and a line per observation point to `out`, warnings to `warnings`. Throws
// WaveError (or its subclasses).
void run_wave(const Options& options, std::ostream& out, std::ostream& warnings);
// The same with the warnings among the lines of `out`.
void run_wave(const Options& options, std::ostream& out);

}  // namespace duvore::wave
