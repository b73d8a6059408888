// The output folder before any task: outputs never replace inputs, one run at a time, a folder
// that takes no files found first, and the work of another build never mixed in.
#include "ensemble/output_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "ensemble/build_identity.h"
#include "ensemble/parts.h"
#include "ensemble/process.h"
#include "fmtio/failure.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

// The shipped example on a short grid (nt 256), so that a run takes a moment.
std::string small_input() { return shipped_example(256); }

// Regression: "--sites sites.csv -o ." replaced the user's sites file with the sites table and
// exited 0. Every input named like an output, in any spelling of the folder, is refused before
// anything is computed or written, and stays as it was.
TEST(EnsembleOutputFolder, OutputsNeverReplaceInputs) {
  const TempFolder folder;
  const std::string input = small_input();
  const std::string sites = "name,x,y,z\nA,15000,5000,0\n";
  const std::string table = "0.1 1\n100 1\n";
  write_file(folder / "in.csv", input);
  write_file(folder / "statistics.csv", input);
  write_file(folder / "sites.csv", sites);
  write_file(folder / "sites.csv.tmp1", sites);
  write_file(folder / "gmf-data.csv", table);
  fs::create_directories(folder / "out" / "parts");
  write_file(folder / "out" / "parts" / "s.csv", sites);
  fs::create_directory_symlink(folder.path(), folder / "link");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"in.csv --sites sites.csv -o .", "./sites.csv would replace the input sites.csv"},
      {"statistics.csv --sites sites.csv -o .",
       "./statistics.csv would replace the input statistics.csv"},
      {"in.csv --sites sites.csv --site gmf-data.csv -o .",
       "./sites.csv would replace the input sites.csv"},
      {"in.csv --site gmf-data.csv -o .", "./gmf-data.csv would replace the input gmf-data.csv"},
      {"in.csv --sites sites.csv -o link", "link/sites.csv would replace the input sites.csv"},
      {"in.csv --sites \"$PWD/sites.csv\" -o ../" + folder.path().filename().string(),
       "sites.csv would replace the input " + (folder / "sites.csv").string()},
      {"in.csv --sites sites.csv.tmp1 -o .",
       "./sites.csv.tmp1 would replace the input sites.csv.tmp1"},
      {"in.csv --sites out/parts/s.csv -o out",
       "out/parts (removed when the run is done) would replace the input out/parts/s.csv"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_in(folder.path(), ensemble_command(c.args));
    EXPECT_EQ(o.status, 1) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message + " (the same file); give another -o DIR"), std::string::npos)
        << c.args << "\n"
        << o.err;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_FALSE(fs::exists(folder / "parts")) << c.args;
  }
  EXPECT_EQ(read_file(folder / "sites.csv"), sites);
  EXPECT_EQ(read_file(folder / "statistics.csv"), input);
  EXPECT_EQ(read_file(folder / "gmf-data.csv"), table);
  EXPECT_EQ(read_file(folder / "out" / "parts" / "s.csv"), sites);
  // The same files into a folder of their own run.
  EXPECT_EQ(run_in(folder.path(), ensemble_command("in.csv --sites sites.csv -o run")).status, 0);
}

// Two runs into one folder at the same time: the second is refused while the first holds the
// folder, and runs once it is free; the lock file goes with the run.
TEST(EnsembleOutputFolder, OneRunAtATime) {
  const TempFolder folder;
  write_file(folder / "in.csv", small_input());
  fs::create_directory(folder / "out");
  const fs::path lock = folder / "out" / lock_file_name;
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const Outcome held = run_in(folder.path(), ensemble_command("in.csv -o out"));
  EXPECT_EQ(held.status, 1);
  EXPECT_NE(held.err.find("duvore-ensemble: out is in use by another run of duvore-ensemble (it "
                          "holds out/.duvore-ensemble.lock); wait for that run to end, or give "
                          "another -o DIR"),
            std::string::npos)
      << held.err;
  EXPECT_FALSE(fs::exists(folder / "out" / "parts"));
  ::close(fd);  // as a run that ends, however it ends
  const Outcome free = run_in(folder.path(), ensemble_command("in.csv -o out"));
  EXPECT_EQ(free.status, 0) << free.err;
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_TRUE(fs::exists(folder / "out" / "run.json"));
  // The FolderLock itself: a second one on the same folder is refused while the first lives.
  {
    const FolderLock first(folder / "out");
    EXPECT_THROW(FolderLock{folder / "out"}, Failure);
  }
  EXPECT_NO_THROW(FolderLock{folder / "out"});
}

// Regression: a folder that takes no files was found only when the first task was committed.
// The run is made by an ordinary user (the tests may run as root, which ignores permissions).
TEST(EnsembleOutputFolder, AReadOnlyFolderIsFoundBeforeAnyTask) {
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root without setpriv";
  const TempFolder folder;
  fs::permissions(folder.path(), fs::perms::all, fs::perm_options::replace);
  write_file(folder / "in.csv", small_input());
  // The parts of an interrupted run of this very run, in a folder made read-only since.
  ASSERT_EQ(run_in(folder.path(), ensemble_command("in.csv -o ref")).status, 0);
  fs::create_directories(folder / "out" / "parts");
  fs::copy_file(folder / "ref" / "run.json", folder / "out" / "parts" / "run.json");
  for (const fs::path& p : {folder / "out" / "parts", folder / "out"})
    fs::permissions(p,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
  const std::string user =
      root ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const Outcome o = run_in(folder.path(), user + ensemble_command("in.csv -o out"));
  EXPECT_EQ(o.status, 3) << o.err;
  EXPECT_NE(o.err.find("duvore-ensemble: out: cannot create the lock file .duvore-ensemble.lock "
                       "in the output folder: Permission denied"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.find("task"), std::string::npos) << o.out;
  fs::permissions(folder / "out", fs::perms::all, fs::perm_options::replace);
  fs::permissions(folder / "out" / "parts", fs::perms::all, fs::perm_options::replace);
  // With the lock file left by a killed run, the folder's own check finds it.
  write_file(folder / "out" / lock_file_name, "");
  fs::permissions(folder / "out" / lock_file_name, fs::perms::all, fs::perm_options::replace);
  fs::permissions(folder / "out",
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace);
  const Outcome again = run_in(folder.path(), user + ensemble_command("in.csv -o out"));
  EXPECT_EQ(again.status, 3) << again.err;
  EXPECT_NE(again.err.find("duvore-ensemble: out: cannot write in the folder: Permission denied"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(again.out.find("task"), std::string::npos) << again.out;
  fs::permissions(folder / "out", fs::perms::all, fs::perm_options::replace);
}

// The run's identity names the build (version and source revision): the parts of another build
// are refused with a pointer to --start-over, never taken silently, and a part file of another
// run's key is not read.
TEST(EnsembleOutputFolder, TheWorkOfAnotherBuildIsNotReused) {
  const TempFolder folder;
  write_file(folder / "in.csv", small_input());
  ASSERT_EQ(run_in(folder.path(), ensemble_command("in.csv -o ref")).status, 0);
  const std::string run_json = read_file(folder / "ref" / "run.json");
  EXPECT_NE(run_json.find(std::string("\"version\": \"") + build_version() +
                          "\",\n  \"revision\": \"" + build_revision() + "\""),
            std::string::npos)
      << run_json;
  // An interrupted run of an earlier build: its description differs in the revision alone.
  std::string other = run_json;
  const std::string revision = std::string("\"revision\": \"") + build_revision() + "\"";
  other.replace(other.find(revision), revision.size(), "\"revision\": \"0123abcd\"");
  fs::create_directories(folder / "out" / "parts");
  write_file(folder / "out" / "parts" / "run.json", other);
  const Outcome o = run_in(folder.path(), ensemble_command("in.csv -o out"));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("out/parts/run.json was written by another build of duvore-ensemble "
                       "(source revision 0123abcd; this build is " +
                       std::string(build_revision()) +
                       "), whose results are not mixed with this build's; give another -o DIR, "
                       "or --start-over to replace what is there"),
            std::string::npos)
      << o.err;
  const Outcome over = run_in(folder.path(), ensemble_command("in.csv -o out --start-over"));
  EXPECT_EQ(over.status, 0) << over.err;
  EXPECT_EQ(read_file(folder / "out" / "run.json"), run_json);

  const Task task{0, 0, 1};
  const std::vector<double> values = {1, 2};
  write_part(folder.path(), task, 2, values, run_key(other));
  EXPECT_TRUE(read_part(folder.path(), task, 2, run_key(other)).has_value());
  EXPECT_FALSE(read_part(folder.path(), task, 2, run_key(run_json)).has_value());
}

}  // namespace
}  // namespace duvore::ensemble
