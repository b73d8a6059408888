// Runs the whole program in-process in a temporary folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run.h"

namespace duvore::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duvore-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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
