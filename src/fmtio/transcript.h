// Where the stages write their console lines and listing lines. The program writes them to the
// console and the run listing; the library's in-memory use passes a silent transcript.
#pragma once

#include <initializer_list>
#include <string_view>

#include "fmtio/list_output.h"

namespace duvore::fmtio {

class Transcript {
 public:
  virtual ~Transcript() = default;
  // Whole records, each ending in '\n'.
  virtual void console(std::string_view records) = 0;
  virtual void listing(std::string_view records) = 0;
  // Console records that report progress: shown at once where there is a console.
  virtual void progress(std::string_view records) { console(records); }

  // One list-directed write to the console or to the listing.
  void say(std::initializer_list<ListItem> items) { console(list_record(items)); }
  void log(std::initializer_list<ListItem> items) { listing(list_record(items)); }
  // Waits for the user's answer on the console, where there is one.
  virtual void await_answer() {}
};

// Writes nothing.
class SilentTranscript final : public Transcript {
 public:
  void console(std::string_view /*records*/) override {}
  void listing(std::string_view /*records*/) override {}
};

}  // namespace duvore::fmtio
