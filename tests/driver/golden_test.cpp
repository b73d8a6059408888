// The shipped example against its golden outputs (tests/golden/README.md says where they came
// from): console, listing, result file and check file, byte for byte, on one thread and on two.
#include <gtest/gtest.h>

#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "support/run_folder.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using testing::TempFolder;

const std::string source_dir = DUVORE_SOURCE_DIR;

// Compared as whole strings, but a difference is reported by its first line, not as two
// half-megabyte texts.
void expect_same_text(const std::string& got, const std::string& expected, const char* name) {
  if (got == expected) return;
  std::size_t line = 1, i = 0;
  for (; i < got.size() && i < expected.size() && got[i] == expected[i]; ++i)
    if (got[i] == '\n') ++line;
  const auto around = [i](const std::string& s) {
    const std::size_t start = s.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return s.substr(from, s.find('\n', from) - from);
  };
  ADD_FAILURE() << name << " differs from line " << line << " on (sizes " << got.size() << " and "
                << expected.size() << ")\n  got:      " << around(got)
                << "\n  expected: " << around(expected);
}

TEST(Golden, ShippedExampleIsReproducedExactly) {
  const std::string golden = source_dir + "/tests/golden/example/";
  for (int threads : {1, 2}) {
#ifdef _OPENMP
    omp_set_num_threads(threads);
#endif
    SCOPED_TRACE(threads);
    TempFolder folder;
    const testing::RunResult r =
        testing::run_input(folder, read_file(source_dir + "/examples/varnak2x-in.csv"));
    EXPECT_EQ(r.status, ExitStatus::success);
    EXPECT_EQ(r.err, "");
    expect_same_text(r.out, read_file(golden + "console.txt"), "console");
    expect_same_text(r.listing, read_file(golden + "fort.10"), "fort.10");
    for (const char* name : {"grfault.axyz", "source-spectra-acc.csv"})
      expect_same_text(read_file(folder / name), read_file(golden + name), name);
  }
}

}  // namespace
}  // namespace duvore
