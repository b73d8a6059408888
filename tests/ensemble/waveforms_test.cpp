// --waveforms: the HDF5 file of the corrected acceleration, read back with h5py (Debian's
// python3-h5py) and compared with duvore-wave's time histories of realization 0; the same
// bytes for any thread count and block.
#include <gtest/gtest.h>

#include "ensemble/process.h"
#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

TEST(EnsembleWaveforms, ReadBackWithH5pyEqualsTheCompanionToolsRecords) {
  const TempFolder folder;
  write_file(folder / "varnak2x-in.csv", shipped_example(1024));
  ASSERT_EQ(duvore::testing::run_program(folder, "varnak2x-in.csv\n").status, ExitStatus::success);
  const std::string options = "--free-surface --highpass 0.1";
  ASSERT_EQ(
      run_in(folder.path(), "'" DUVORE_WAVE_EXECUTABLE "' grfault.axyz -o wave " + options).status,
      0);
  const Outcome a = run_in(folder.path(), ensemble_command("varnak2x-in.csv --realizations 2 " +
                                                           options + " --waveforms a.h5 -o a"));
  ASSERT_EQ(a.status, 0) << a.err;
  const Outcome read = run_in(folder.path(), "/usr/bin/python3 '" DUVORE_SOURCE_DIR
                                             "/tests/ensemble/read_waveforms.py' a.h5 wave");
  EXPECT_EQ(read.status, 0) << read.out << read.err;

  // One thread and blocks of one site: the same bytes.
  const Outcome b =
      run_in(folder.path(),
             "OMP_NUM_THREADS=1 " + ensemble_command("varnak2x-in.csv --realizations 2 " + options +
                                                     " --waveforms b.h5 --block 1 -o b"));
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(read_file(folder / "a.h5") == read_file(folder / "b.h5"));
  EXPECT_FALSE(fs::exists(folder / "a.h5.tmp"));
  EXPECT_NE(read_file(folder / "a" / "run.json").find("\"waveforms\": true"), std::string::npos);
}

}  // namespace
}  // namespace duvore::ensemble
