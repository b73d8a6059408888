#include "fmtio/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fmtio/io_error.h"

namespace duvore::fmtio {

namespace {

constexpr std::size_t drain_threshold = 1 << 20;

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw IoError(path.string() + ": " + what + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path final_path) : final_path_(std::move(final_path)) {
  // The temporary name is unique to this process, so two runs in one folder never share it.
  temp_path_ = final_path_;
  temp_path_ += ".tmp" + std::to_string(::getpid());
  file_ = std::fopen(temp_path_.c_str(), "wb");
  if (file_ == nullptr) fail(final_path_, "cannot create the file", errno);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_path_, ignored);
  }
}

void OutputFile::write(std::string_view text) {
  buffer_.append(text);
  written();
}

void OutputFile::written() {
  if (buffer_.size() >= drain_threshold) drain();
}

void OutputFile::drain() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    fail(final_path_, "cannot write the file", errno);
  buffer_.clear();
}

void OutputFile::commit() {
  drain();
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fail(final_path_, "cannot write the file", errno);
  std::error_code error;
  std::filesystem::rename(temp_path_, final_path_, error);
  if (error) throw IoError(final_path_.string() + ": cannot replace the file: " + error.message());
  committed_ = true;
}

}  // namespace duvore::fmtio
