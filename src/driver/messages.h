// Console and listing lines in list-directed form, and the stops of the program's own.
#pragma once

#include <initializer_list>

#include "driver/exit_status.h"
#include "driver/run_context.h"
#include "fmtio/list_output.h"

namespace duvore {

inline void say(RunContext& ctx, std::initializer_list<fmtio::ListItem> items) {
  ctx.console.out << fmtio::list_record(items);
}

inline void log(RunContext& ctx, std::initializer_list<fmtio::ListItem> items) {
  ctx.listing.write(fmtio::list_record(items));
}

// A stop whose two lines go to the listing and then to the console, the way the input stage
// and the source functions report exceeded limits and unusable input.
[[noreturn]] inline void stop_with(RunContext& ctx, std::initializer_list<fmtio::ListItem> heading,
                                   std::initializer_list<fmtio::ListItem> message) {
  log(ctx, heading);
  log(ctx, message);
  say(ctx, heading);
  say(ctx, message);
  throw RunStop{};
}

}  // namespace duvore
