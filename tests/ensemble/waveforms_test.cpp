// --waveforms: the HDF5 file of the corrected acceleration (and, with --waveform-motions,
// velocity and displacement), read back with h5py (Debian's python3-h5py) and compared with
// duvore-wave's time histories of realization 0; the same bytes for any thread count and block.
#include <gtest/gtest.h>

#include <array>

#include "ensemble/options.h"
#include "ensemble/process.h"
#include "fmtio/failure.h"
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
  EXPECT_NE(a.out.find("run.json; the waveforms to a.h5\n"), std::string::npos) << a.out;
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
  EXPECT_EQ(read_file(folder / "a" / "run.json").find("waveform_motions"), std::string::npos);

  // --waveform-motions: velocity and displacement beside the acceleration (given in any
  // order, stored in this one), each equal to duvore-wave's; the same bytes for one thread and
  // blocks of one site.
  const std::string motions = " --waveform-motions disp,vel,acc";
  const Outcome c =
      run_in(folder.path(), ensemble_command("varnak2x-in.csv --realizations 2 " + options +
                                             motions + " --waveforms c.h5 -o c"));
  ASSERT_EQ(c.status, 0) << c.err;
  const Outcome read_all =
      run_in(folder.path(), "/usr/bin/python3 '" DUVORE_SOURCE_DIR
                            "/tests/ensemble/read_waveforms.py' c.h5 wave acc,vel,disp");
  EXPECT_EQ(read_all.status, 0) << read_all.out << read_all.err;
  const Outcome d =
      run_in(folder.path(),
             "OMP_NUM_THREADS=1 " + ensemble_command("varnak2x-in.csv --realizations 2 " + options +
                                                     motions + " --waveforms d.h5 --block 1 -o d"));
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_TRUE(read_file(folder / "c.h5") == read_file(folder / "d.h5"));
  EXPECT_NE(read_file(folder / "c" / "run.json").find("\"waveform_motions\": \"acc,vel,disp\""),
            std::string::npos);
  // The motions are part of the run's identity (the part files' widths depend on them): a
  // folder of another choice is another run's.
  const Outcome other = run_in(folder.path(), ensemble_command("varnak2x-in.csv --realizations 2 " +
                                                               options + " --waveforms c.h5 -o c"));
  EXPECT_EQ(other.status, 1) << other.err;
  EXPECT_NE(other.err.find("c/run.json describes a different run"), std::string::npos) << other.err;
}

// The choices of --waveform-motions: any order, stored in one; refused ones with their message
// (a bad command line).
TEST(EnsembleWaveforms, MotionsChosenOrRefused) {
  const Options o =
      parse_options({"in.csv", "--waveforms", "w.h5", "--waveform-motions", "disp,acc"});
  EXPECT_EQ(o.waveform_motions.chosen, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(waveform_motions_text(o.waveform_motions), "acc,disp");
  EXPECT_EQ(parse_options({"in.csv", "--waveforms", "w.h5"}).waveform_motions, WaveformMotions{});
  const std::string choice =
      "\" is not a motion; give a comma-separated choice of acc (acceleration, m/s2), vel "
      "(velocity, m/s) and disp (displacement, m)";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--waveforms", "w.h5", "--waveform-motions", "acc,speed"},
       "--waveform-motions: \"speed" + choice},
      {{"--waveforms", "w.h5", "--waveform-motions", ""}, "--waveform-motions: \"" + choice},
      {{"--waveforms", "w.h5", "--waveform-motions", "acc,"}, "--waveform-motions: \"" + choice},
      {{"--waveforms", "w.h5", "--waveform-motions", "Vel"}, "--waveform-motions: \"Vel" + choice},
      {{"--waveforms", "w.h5", "--waveform-motions", "vel,disp,vel"},
       "--waveform-motions: vel is given twice"},
      {{"--waveform-motions", "vel"}, "--waveform-motions is for --waveforms"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"in.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    try {
      parse_options(args);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Failure& f) {
      EXPECT_TRUE(f.usage) << c.message;
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace duvore::ensemble
