#include "fmtio/listing.h"

#include <cerrno>
#include <cstring>

#include "fmtio/io_error.h"

namespace duvore::fmtio {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw IoError(path.string() + ": " + what + ": " + std::strerror(error), ExitStatus::output);
}

}  // namespace

Listing::Listing(std::filesystem::path file) : path_(std::move(file)) {}

Listing::~Listing() {
  if (file_ != nullptr) std::fclose(file_);
}

void Listing::write(std::string_view text) {
  if (file_ == nullptr) {
    file_ = std::fopen(path_.c_str(), "w");
    if (file_ == nullptr) fail(path_, "cannot create the run listing", errno);
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    fail(path_, "cannot write the run listing", errno);
}

void Listing::flush() {
  if (file_ != nullptr && std::fflush(file_) != 0)
    fail(path_, "cannot write the run listing", errno);
}

}  // namespace duvore::fmtio
