// The command line of duvore-wave and one complete run of it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "geo/frame.h"
#include "wave/result_file.h"
#include "wave/wave_error.h"
#include "wave/waveform.h"

namespace duvore::wave {

struct Options {
  std::string result_file = "grfault.axyz";
  std::optional<SignConvention> sign;  // empty: from the run listing beside the result file
  std::string out_dir;                 // empty: the folder "wave" beside the result file
  bool free_surface = false;
  std::string site_file;        // a file or a shipped table's name; empty: no site amplification
  std::optional<double> kappa;  // s
  std::optional<double> highpass, lowpass;  // Hz
  Units units = Units::m;
  double damping = 0.05;
  bool gmpe = false;           // compare with ground-motion models
  std::optional<double> vs30;  // m/s, for the models
  std::string input_file;      // empty: varnak2x-in.csv beside the result file
  bool help = false;
  // --origin: the input file's x = y = 0 on the WGS84 ellipsoid; the points' longitude and
  // latitude in points.csv, the point tables' headers and the plots' titles.
  std::optional<geo::LonLat> origin;
};

// Parses the arguments after the program name. Throws UsageError with a one-line message.
Options parse_options(const std::vector<std::string>& args);

extern const char* const usage_text;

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

// Maps an exception from parse_options or run_wave to the exit status, writing the message to
// `err` as "duvore-wave: message".
WaveExit report_failure(std::ostream& err);

}  // namespace duvore::wave
