// What every stage is given besides the model: the console streams, the output folder and
// the run listing.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>

#include "fmtio/listing.h"

namespace duvore {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;  // warnings and input/output errors
};

struct RunContext {
  RunContext(Console console_streams, std::filesystem::path output_folder)
      : console(console_streams), folder(std::move(output_folder)), listing(folder / "fort.10") {}

  Console console;
  std::filesystem::path folder;  // where every output goes; relative input names start here
  fmtio::Listing listing;        // fort.10, created by its first write
  // Called with the stage's name each time a stage of the run completes, so that a benchmark
  // can time the stages of a real run; empty in the program itself.
  std::function<void(const char* stage)> stage_done;
};

}  // namespace duvore
