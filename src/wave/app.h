// The command line of duvore-wave and one complete run of it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "wave/result_file.h"
#include "wave/wave_error.h"

namespace duvore::wave {

struct Options {
  std::string result_file = "grfault.axyz";
  std::string listing;                 // empty: fort.10 beside the result file
  std::optional<SignConvention> sign;  // overrides the listing
  std::string out_dir = "wave";
  double damping = 0.05;
  std::vector<double> periods;  // empty: default_periods()
  bool plots = true;
  bool help = false;
};

// Parses the arguments after the program name. Throws UsageError with a one-line message.
Options parse_options(const std::vector<std::string>& args);

extern const char* const kUsage;

// Reads the result file, decides its sign convention, writes the tables and plots into
// options.out_dir and a summary to `out`. Throws WaveError (or its subclasses) on failure.
void run_wave(const Options& options, std::ostream& out);

// Maps an exception from parse_options or run_wave to the exit status, writing the message to
// `err` as "duvore-wave: message".
WaveExit report_failure(std::ostream& err);

}  // namespace duvore::wave
