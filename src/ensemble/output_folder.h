// The output folder of a run, as rank 0 takes it before any task: no output may replace an
// input, one run at a time, and the folder must take files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duvore::ensemble {

// The name of the lock file in the output folder while a run holds it.
inline constexpr const char* lock_file_name = ".duvore-ensemble.lock";

// Throws Failure (stopped) naming the output and the input when writing into `dir` would
// replace one of `inputs` (the input file, the sites file, the site table): an output's file
// (the outputs of --gmpe and --fit-kappa included, whether or not this run writes them, since --start-over
// removes them all), a temporary of one (NAME.tmp...) that a restart removes, or anything under
// dir/parts, which a complete run and --start-over remove. Files are compared as files, not by
// name (fmtio::same_file).
void refuse_replacing_inputs(const std::filesystem::path& dir,
                             const std::vector<std::string>& inputs);

// An exclusive lock on the output folder (flock on dir/.duvore-ensemble.lock), held while the
// object lives; the file is removed when it is released. The operating system releases the
// lock when the process ends in any way (a lock file left by kill -9 is taken over by the next
// run). Throws Failure (stopped) when another run holds the folder, output_error when the lock
// file cannot be created (a folder that cannot be written).
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Throws output_error naming the folder unless a file can be created in it (and removed): a
// read-only folder is found before the first task, not after it.
void check_writable(const std::filesystem::path& folder);

}  // namespace duvore::ensemble
