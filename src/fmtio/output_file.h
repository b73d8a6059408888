// An output file written whole or not at all: the text goes to a temporary file beside the
// final one, which is renamed into place by commit(). Until then any earlier file of that name
// stays as it was; a file never committed is removed, also when the run is interrupted by a
// signal once remove_temporaries_on_signals() has been called.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace duvore::fmtio {

class OutputFile {
 public:
  // Throws IoError naming the file when the temporary file cannot be created.
  explicit OutputFile(std::filesystem::path final_path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view text);
  // Writers of large files format straight into this buffer and call written() after each
  // record, which passes the buffer on to the file once it has grown large.
  std::string& buffer() { return buffer_; }
  void written();
  // Flushes, closes and renames into place. Throws IoError naming the file on failure.
  void commit();
  const std::filesystem::path& path() const { return final_path_; }

 private:
  void drain();
  std::filesystem::path final_path_, temp_path_;
  int slot_ = -1;  // in the table of temporary files that a signal removes, or -1
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool committed_ = false;
};

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the temporary files of the
// output files not yet committed and then end the process by the same signal, so that an
// interrupted run leaves no temporary file and its parent sees how it ended. The run listing,
// a log, stays as far as it was written.
void remove_temporaries_on_signals();

}  // namespace duvore::fmtio
