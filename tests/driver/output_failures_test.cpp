// Outputs are written whole or not at all: a write that fails ends the run with status 2 and a
// message naming the file and the system's reason, leaves any earlier file of that name as it
// was and no temporary file behind; an interrupted run removes its temporary files.
// Failures are made without permissions (the tests may run as root): a full device stands in
// for the temporary file, a directory for the final file, a plain file for the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fmtio/output_file.h"
#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore::testing {
namespace {

namespace fs = std::filesystem;

std::string temporary_name(const std::string& name) {
  return name + ".tmp" + std::to_string(::getpid());
}

bool any_temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

class FullDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDevice, EndsTheRunNamingTheFileAndKeepsTheEarlierOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string name = GetParam();
  TempFolder folder;
  write_file(folder / name, "earlier file\n");
  // The result file is formatted while the side files are written, but replaces an earlier
  // one only when they are complete.
  if (name != "grfault.axyz") write_file(folder / "grfault.axyz", "earlier result\n");
  fs::create_symlink("/dev/full", folder / temporary_name(name));
  const RunResult r = run_input(folder, TestInput().text());
  EXPECT_EQ(r.status, ExitStatus::io_error);
  EXPECT_EQ(r.err, "duvore2013: " + (folder / name).string() +
                       ": cannot write the file: No space left on device\n");
  EXPECT_EQ(read_file(folder / name), "earlier file\n");
  if (name != "grfault.axyz") {
    EXPECT_EQ(read_file(folder / "grfault.axyz"), "earlier result\n");
  }
  EXPECT_FALSE(any_temporary_file(folder.path()));
  // Everything the run wrote before the failure is in the listing.
  EXPECT_NE(r.listing.find("TOTAL NUMBER OF OBSERVATION POINTS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, FullDevice,
                         ::testing::Values("boore-env.csv", "Sato-env.csv",
                                           "Source(No.1)-phase.csv", "Moment-Rate-Acc-1.csv",
                                           "Moment-Rate-Acc-2.csv", "Moment-Rate-AccAmp-1.csv",
                                           "Moment-Rate-AccAmp-2.csv", "source-spectra-acc.csv",
                                           "grfault.axyz"),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST(OutputFailures, FullDeviceForTheListingIsReportedOnce) {
  // Guards against the listing's failure being reported again by the final flush.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TempFolder folder;
  write_file(folder / "varnak2x-in.csv", TestInput().text());
  fs::create_symlink("/dev/full", folder / "fort.10");
  // Run by hand: the listing, endless zeros when read back, is not read.
  std::istringstream in("varnak2x-in.csv\n");
  std::ostringstream out, err;
  ExitStatus status;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    status = run(ctx);
  }
  EXPECT_EQ(status, ExitStatus::io_error);
  EXPECT_EQ(err.str(), "duvore2013: " + (folder / "fort.10").string() +
                           ": cannot write the run listing: No space left on device\n");
}

TEST(OutputFailures, DirectoryInPlaceOfTheResultFileCannotBeReplaced) {
  TempFolder folder;
  fs::create_directories(folder / "grfault.axyz" / "inside");
  const RunResult r = run_input(folder, TestInput().text());
  EXPECT_EQ(r.status, ExitStatus::io_error);
  EXPECT_EQ(r.err, "duvore2013: " + (folder / "grfault.axyz").string() +
                       ": cannot replace the file: Is a directory\n");
  EXPECT_FALSE(any_temporary_file(folder.path()));
}

TEST(OutputFailures, FolderThatIsAFileStopsAtTheFirstListingLine) {
  TempFolder folder;
  write_file(folder / "input.csv", TestInput().text());
  write_file(folder / "plain", "a file, not a folder\n");
  std::istringstream in((folder / "input.csv").string() + "\n");
  std::ostringstream out, err;
  ExitStatus status;
  {
    RunContext ctx(Console{in, out, err}, folder / "plain");
    status = run(ctx);
  }
  EXPECT_EQ(status, ExitStatus::io_error);
  EXPECT_EQ(err.str(), "duvore2013: " + (folder / "plain" / "fort.10").string() +
                           ": cannot create the run listing: Not a directory\n");
}

// Runs `body` in a child process and returns how the child ended.
template <typename Body>
int in_child(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(InterruptedRun, RemovesItsTemporaryFilesAndEndsByTheSignal) {
  // Guards against a killed run leaving grfault.axyz.tmp<pid> and the like in the folder.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    TempFolder folder;
    const int status = in_child([&] {
      fmtio::remove_temporaries_on_signals();
      fmtio::OutputFile committed(folder / "done.csv");
      committed.write("complete\n");
      committed.commit();
      fmtio::OutputFile first(folder / "grfault.axyz");
      fmtio::OutputFile second(folder / "source-spectra-acc.csv");
      first.write("part of a file\n");
      ::raise(signal_number);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    EXPECT_FALSE(any_temporary_file(folder.path())) << signal_number;
    EXPECT_FALSE(fs::exists(folder / "grfault.axyz"));
    EXPECT_EQ(read_file(folder / "done.csv"), "complete\n");
  }
}

}  // namespace
}  // namespace duvore::testing
