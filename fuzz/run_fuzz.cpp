// Runs the whole program in-process on arbitrary bytes: they become the input file of a run in
// a temporary folder, and standard input gives its name. Beyond the sanitizers, the oracle is
// that no result or side file holds a non-finite number, since the companion tool and the
// spreadsheets that read them would take "NaN" or "Inf" for data. The run listing is exempt:
// it shows the magnitude of a zero-slip sub-fault as -Infinity, which is what its moment means.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run.h"
#include "fuzz/work_estimate.h"

namespace {

namespace fs = std::filesystem;

// The input file name has a blank in it, as users' names do; its extension keeps it apart
// from the CSV side files that the oracle reads.
constexpr const char* input_name = "fuzz input.txt";

// Runs whose source functions and synthesis would take more than about this many elementary
// steps are left out: the fuzzer is after faults in the handling of values, and a large grid
// only repeats a small one's arithmetic more often.
constexpr double work_limit = 1 << 19;

fs::path& folder() {
  static fs::path path;
  return path;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reports the first line of `text` with a non-finite number, so that a finding says where.
bool holds_non_finite(const fs::path& path, const std::string& text) {
  std::size_t at = std::min(text.find("NaN"), text.find("Inf"));
  if (at == std::string::npos) return false;
  const std::size_t begin =
      text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  const std::string line = text.substr(begin, text.find('\n', at) - begin);
  std::fprintf(stderr, "non-finite number in %s: %.300s\n", path.filename().c_str(), line.c_str());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One thread: results do not depend on the count, and the fuzzer runs many inputs a second.
  setenv("OMP_NUM_THREADS", "1", 0);
  std::string pattern = (fs::temp_directory_path() / "duvore-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  folder() = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const duvore::fuzz::Scan scan = duvore::fuzz::scan_input(bytes);
  if (scan.work > work_limit) return -1;
  // While a known fault waits for its fix, DUVORE_FUZZ_SKIP_STILL_SUBFAULTS=1 leaves out the
  // inputs that show it, so that a session can look for other faults.
  if (scan.odd_still_subfault && std::getenv("DUVORE_FUZZ_SKIP_STILL_SUBFAULTS") != nullptr)
    return -1;
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path());
  std::ofstream(folder() / input_name, std::ios::binary) << bytes;

  std::istringstream console_in(std::string(input_name) + "\n");
  std::ostringstream console_out, console_err;
  {
    duvore::RunContext ctx(duvore::Console{console_in, console_out, console_err}, folder());
    duvore::run(ctx);
  }
  for (const auto& entry : fs::directory_iterator(folder())) {
    const fs::path& path = entry.path();
    if (path.filename() == input_name || path.filename() == "fort.10") continue;
    // A temporary file left behind is a fault of its own: outputs are whole or absent.
    if (path.filename().string().find(".tmp") != std::string::npos) {
      std::fprintf(stderr, "temporary file left behind: %s\n", path.filename().c_str());
      std::abort();
    }
    if (holds_non_finite(path, read_file(path))) std::abort();
  }
  return 0;
}
