#pragma once

#include <stdexcept>
#include <string>

namespace duvore::fmtio {

// A failure of the input/output layer: a missing or malformed input file, a failed write.
// The message is complete (it names the file and, for input, the line).
struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace duvore::fmtio
