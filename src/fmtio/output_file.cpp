#include "fmtio/output_file.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "fmtio/io_error.h"

namespace duvore::fmtio {

namespace {

constexpr std::size_t drain_threshold = 1 << 17;

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw IoError(path.string() + ": " + what + ": " + std::strerror(error), ExitStatus::output);
}

// The temporary files a signal handler removes. A handler may only call async-signal-safe
// functions and must not wait for a lock, so the table is fixed in size and each slot is
// claimed with an atomic flag; the path is complete before the slot is marked in use, and
// unmarked before it changes. A name that does not fit, or a file beyond the table, is simply
// not removed on a signal: it keeps its temporary name and never replaces a final file.
constexpr int temporary_slots = 8;
constexpr std::size_t temporary_path_bytes = 4096;

struct TemporarySlot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a path to remove
  char path[temporary_path_bytes];
};

TemporarySlot temporaries[temporary_slots];
static_assert(std::atomic<int>::is_always_lock_free);

int claim_slot(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= temporary_path_bytes) return -1;
  for (int i = 0; i < temporary_slots; ++i) {
    int expected = 0;
    if (!temporaries[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(temporaries[i].path, text.c_str(), text.size() + 1);
    temporaries[i].state.store(2);
    return i;
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) temporaries[slot].state.store(0);
}

extern "C" void remove_temporaries_and_reraise(int signal_number) {
  for (TemporarySlot& slot : temporaries)
    if (slot.state.load() == 2) ::unlink(slot.path);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);
}

}  // namespace

void remove_temporaries_on_signals() {
  constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_reraise;
  // The other signals of the set wait while one is handled, so the table is walked once.
  sigemptyset(&action.sa_mask);
  for (const int signal_number : handled) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : handled) ::sigaction(signal_number, &action, nullptr);
}

OutputFile::OutputFile(std::filesystem::path final_path) : final_path_(std::move(final_path)) {
  // The temporary name is unique to this process, so two runs in one folder never share it.
  temp_path_ = final_path_;
  temp_path_ += ".tmp" + std::to_string(::getpid());
  // Claimed before the file exists, so that no moment has a temporary file a signal would miss.
  slot_ = claim_slot(temp_path_);
  file_ = std::fopen(temp_path_.c_str(), "wb");
  if (file_ == nullptr) {
    const int error = errno;
    release_slot(slot_);
    fail(final_path_, "cannot create the file", error);
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_path_, ignored);
  }
  release_slot(slot_);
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
  if (error)
    throw IoError(final_path_.string() + ": cannot replace the file: " + error.message(),
                  ExitStatus::output);
  committed_ = true;
  release_slot(slot_);
  slot_ = -1;
}

}  // namespace duvore::fmtio
