// Failures of the waveform tool and of the code the ensemble program shares with it: an
// unreadable result file, run listing or site table, a bad option, a failed write. Each is a
// duvore::Failure with the exit status of its kind; the message is complete, and for file
// contents it begins with "file:line: ".
#pragma once

#include <string>

#include "fmtio/failure.h"

namespace duvore::wave {

// An input file (result file, run listing, site table, the run's input file) missing or
// malformed: status 2.
struct WaveError : Failure {
  explicit WaveError(const std::string& message, ExitStatus status = ExitStatus::input,
                     bool usage = false)
      : Failure(status, message, usage) {}
};

// A bad command line: status 1, followed by a pointer to --help.
struct UsageError : WaveError {
  explicit UsageError(const std::string& message) : WaveError(message, ExitStatus::stopped, true) {}
};

// An output file or folder that cannot be written: status 3.
struct WriteError : WaveError {
  explicit WriteError(const std::string& message) : WaveError(message, ExitStatus::output) {}
};

// An input file (--input) on which the simulation itself would stop, as the program does:
// status 1; the message is the program's.
struct InputStop : WaveError {
  explicit InputStop(const std::string& message) : WaveError(message, ExitStatus::stopped) {}
};

}  // namespace duvore::wave
