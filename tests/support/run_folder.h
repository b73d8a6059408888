// Runs the whole program in-process in a temporary folder.
#pragma once

#include <sstream>
#include <string>

#include "driver/run.h"
#include "support/temp_folder.h"

namespace duvore::testing {

struct RunResult {
  ExitStatus status;
  std::string out, err;
  std::string listing;  // fort.10, empty when it was never created
};

// Runs the program in `folder` with `console_input` on standard input.
inline RunResult run_program(const TempFolder& folder, const std::string& console_input) {
  std::istringstream in(console_input);
  std::ostringstream out, err;
  ExitStatus status;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    status = run(ctx);
  }
  return {status, out.str(), err.str(), read_file(folder / "fort.10")};
}

// Writes `input` as varnak2x-in.csv in `folder` and runs the program on it.
inline RunResult run_input(const TempFolder& folder, const std::string& input,
                           const std::string& console_input = "varnak2x-in.csv\n") {
  write_file(folder / "varnak2x-in.csv", input);
  return run_program(folder, console_input);
}

}  // namespace duvore::testing
