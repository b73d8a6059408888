#pragma once

#include <string>

#include "fmtio/failure.h"

namespace duvore::fmtio {

// A failure of the input/output layer: a missing or malformed input file (status input), a
// failed write (status output). The message is complete (it names the file and, for input, the
// line). duvore2013 ends with io_error for both; the study programs with the status it carries.
struct IoError : Failure {
  explicit IoError(const std::string& message, ExitStatus status = ExitStatus::input)
      : Failure(status, message) {}
};

}  // namespace duvore::fmtio
