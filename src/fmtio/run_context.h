// What the program's writing stages are given besides the model: the console streams, the
// output folder and the run listing, which together are the program's transcript.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

#include "fmtio/listing.h"
#include "fmtio/transcript.h"

namespace duvore::fmtio {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;  // warnings and input/output errors
};

class RunContext final : public Transcript {
 public:
  RunContext(Console console_streams, std::filesystem::path output_folder)
      : streams(console_streams),
        folder(std::move(output_folder)),
        run_listing(folder / "fort.10") {}

  void console(std::string_view records) override { streams.out << records; }
  void progress(std::string_view records) override { streams.out << records << std::flush; }
  void listing(std::string_view records) override { run_listing.write(records); }
  // Whatever the answer is (or none), it is read and ignored.
  void await_answer() override {
    streams.out.flush();
    int answer = 0;
    streams.in >> answer;
  }

  Console streams;
  std::filesystem::path folder;  // where every output goes; relative input names start here
  Listing run_listing;           // fort.10, created by its first write
  // Called with the stage's name each time a stage of the run completes, so that a benchmark
  // can time the stages of a real run; empty in the program itself.
  std::function<void(const char* stage)> stage_done;
};

}  // namespace duvore::fmtio

namespace duvore {
using fmtio::Console;
using fmtio::RunContext;
}  // namespace duvore
