// The exit statuses of the three programs and the failure that carries one. duvore2013,
// duvore-wave and duvore-ensemble end with the same statuses for the same kinds of failure;
// each main maps a Failure to its status and message in one place.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace duvore {

enum class ExitStatus : int {
  success = 0,  // a complete run
  stopped = 1,  // a bad command line, a stop of the program's own (capacity or input check),
                // a refused output folder
  input = 2,    // an input file missing, unreadable or malformed
  output = 3,   // an output that cannot be written, a failed task
  // duvore2013 ends with 2 for every failure of its input/output layer, a failed write
  // included: its statuses are fixed by the programs that call it.
  io_error = 2,
};

// A failure that ends the program with `status`. The message is complete; for a file's contents
// it begins with "file:line: ". `usage` marks a bad command line: the program points to --help.
struct Failure : std::runtime_error {
  Failure(ExitStatus exit_status, const std::string& message, bool bad_usage = false)
      : std::runtime_error(message), status(exit_status), usage(bad_usage) {}
  ExitStatus status;
  bool usage;
};

inline Failure usage_error(const std::string& message) {
  return {ExitStatus::stopped, message, true};
}
inline Failure input_error(const std::string& message) { return {ExitStatus::input, message}; }
inline Failure output_error(const std::string& message) { return {ExitStatus::output, message}; }

// Writes "PROGRAM: message" to `err`, its control characters spelled out (fmtio::printable;
// line feeds kept), and for a bad command line a pointer to --help; returns the status to end
// with: the one place where a main turns a failure into its exit.
ExitStatus report_failure(std::string_view program, const Failure& f, std::ostream& err);

}  // namespace duvore
