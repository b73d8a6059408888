#include "ensemble/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>

#include "ensemble/outputs.h"
#include "fmtio/failure.h"
#include "fmtio/input_guard.h"

namespace duvore::ensemble {

namespace fs = std::filesystem;

namespace {

std::string system_message(int error) { return std::strerror(error); }

[[noreturn]] void refuse(const std::string& output, const std::string& input) {
  throw Failure(ExitStatus::stopped, output + " would replace the input " + input +
                                         " (the same file); give another -o DIR");
}

}  // namespace

void refuse_replacing_inputs(const fs::path& dir, const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  for (const auto& list :
       {std::span<const char* const>(output_names), std::span<const char* const>(gmpe_output_names),
        std::span<const char* const>(kappa_output_names)})
    for (const char* name : list) names.emplace_back(name);
  if (const auto r = fmtio::replaced_input(dir, names, inputs)) refuse(r->output, r->input);

  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  const fs::path parts = fs::weakly_canonical(dir / "parts", ec);
  for (const std::string& input : inputs) {
    if (input.empty() || !fs::exists(input, ec)) continue;
    // A temporary's name in the folder, which a restart removes.
    const fs::path in(input);
    if (fmtio::same_file(in.parent_path().empty() ? fs::path(".") : in.parent_path(), dir)) {
      const std::string name = in.filename().string();
      for (const std::string& output : names)
        if (name.rfind(output + ".tmp", 0) == 0) refuse((dir / name).string(), input);
    }
    // Anything under dir/parts.
    const fs::path real = fs::weakly_canonical(in, ec);
    if (ec) continue;
    const auto [end, rest] = std::mismatch(parts.begin(), parts.end(), real.begin(), real.end());
    if (end == parts.end())
      refuse((dir / "parts").string() + " (removed when the run is done)", input);
  }
}

FolderLock::FolderLock(const fs::path& dir) : path_(dir / lock_file_name) {
  // The lock is on the file the path names when the lock is taken: a run that finishes removes
  // its file, and a run that opened it just before would otherwise lock a file nobody else sees.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
      throw output_error(dir.string() + ": cannot create the lock file " + lock_file_name +
                         " in the output folder: " + system_message(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        throw Failure(ExitStatus::stopped,
                      dir.string() + " is in use by another run of duvore-ensemble (it holds " +
                          path_.string() + "); wait for that run to end, or give another -o DIR");
      throw output_error(path_.string() + ": cannot lock: " + system_message(error));
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  throw output_error(path_.string() + ": cannot lock: the file keeps being replaced");
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no other run can have locked this very file meanwhile.
  ::unlink(path_.c_str());
  ::close(fd_);
}

void check_writable(const fs::path& folder) {
  const fs::path probe = folder / (".write-test." + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    throw output_error(folder.string() + ": cannot write in the folder: " + system_message(errno));
  ::close(fd);
  ::unlink(probe.c_str());
}

}  // namespace duvore::ensemble
