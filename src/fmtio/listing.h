// The run listing fort.10: a log, created by its first write and kept open to the end of the
// run. It is flushed before every stop, so what was written is on disk whatever follows.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace duvore::fmtio {

class Listing {
 public:
  explicit Listing(std::filesystem::path file);
  ~Listing();
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  // Appends text (whole records ending in '\n'). Throws IoError naming the file on failure.
  void write(std::string_view text);
  void flush();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace duvore::fmtio
