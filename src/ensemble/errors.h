// Failures of duvore-ensemble, each with the exit status it ends the program with. Messages are
// complete; for file contents they begin with "file:line: ".
#pragma once

#include <stdexcept>
#include <string>

namespace duvore::ensemble {

enum class Exit : int {
  success = 0,
  stopped = 1,  // a bad command line, a stop of the simulation's own, a refused output folder
  input = 2,    // the input file, the sites file or the site table unreadable or malformed
  failed = 3,   // an output that cannot be written or a task that failed
};

struct Failure : std::runtime_error {
  Failure(Exit exit_status, const std::string& message, bool bad_usage = false)
      : std::runtime_error(message), status(exit_status), usage(bad_usage) {}
  Exit status;
  bool usage;  // a bad command line: the message is followed by a pointer to --help
};

inline Failure usage_error(const std::string& message) {
  return Failure(Exit::stopped, message, true);
}
inline Failure input_error(const std::string& message) { return Failure(Exit::input, message); }
inline Failure output_error(const std::string& message) { return Failure(Exit::failed, message); }

}  // namespace duvore::ensemble
