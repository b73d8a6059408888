// Failures of the waveform tool: an unreadable result file or run listing, a bad option, a
// failed write. The message is complete; for file contents it begins with "file:line: ".
#pragma once

#include <stdexcept>
#include <string>

namespace duvore::wave {

struct WaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A bad command line.
struct UsageError : WaveError {
  using WaveError::WaveError;
};

// An output file or folder that cannot be written.
struct WriteError : WaveError {
  using WaveError::WaveError;
};

// An input file (--input) on which the simulation itself would stop; the message is the
// program's.
struct InputStop : WaveError {
  using WaveError::WaveError;
};

// Exit statuses of duvore-wave; main maps every failure to one of them.
enum class WaveExit : int {
  success = 0,
  bad_usage = 1,      // unknown option or option value
  input_stopped = 1,  // the simulation's own stop on the input file, as the program exits
  bad_input = 2,      // result file or run listing missing or malformed
  write_failed = 3,
};

}  // namespace duvore::wave
