#pragma once

namespace duvore {

enum class ExitStatus : int {
  success = 0,   // a complete run
  stopped = 1,   // a stop of the program's own: capacity or input check, messages already written
  io_error = 2,  // the input/output layer failed: missing or malformed file, failed write
};

}  // namespace duvore
