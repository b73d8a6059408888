// The stops of the program's own: an exceeded capacity or input that the later stages could not
// process soundly. The stage that finds one writes its message records to the transcript (the
// listing's, then the console's) and throws RunStop, which ends the program's run with its
// status for stops. The exception carries the same text, for callers with a silent transcript.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fmtio/list_output.h"
#include "fmtio/transcript.h"

namespace duvore::fmtio {

struct RunStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the records and stops; either may be empty.
[[noreturn]] inline void stop(Transcript& t, std::string_view listing_records,
                              std::string_view console_records) {
  if (!listing_records.empty()) t.listing(listing_records);
  if (!console_records.empty()) t.console(console_records);
  throw RunStop(std::string(console_records.empty() ? listing_records : console_records));
}

// The stop whose two lines go to the listing and then to the console, the way the input stage
// and the source functions report exceeded limits and unusable input.
[[noreturn]] inline void stop_with(Transcript& t, std::initializer_list<ListItem> heading,
                                   std::initializer_list<ListItem> message) {
  const std::string text = list_record(heading) + list_record(message);
  stop(t, text, text);
}

}  // namespace duvore::fmtio

namespace duvore {
using fmtio::RunStop;
}  // namespace duvore
