// User text quoted in a message, with its control characters spelled out: a carriage return,
// an escape sequence or a NUL byte of a file or an argument never reaches the terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace duvore::fmtio {

// The text with every control character (bytes 0 to 31 and 127) written as an escape: \t, \r,
// \n, or \xHH for the others; all other bytes, UTF-8 included, as they are. With keep_newlines,
// line feeds stay (for whole messages of several lines, whose quoted parts are escaped already).
std::string printable(std::string_view text, bool keep_newlines = false);

// Whether the text holds a control character that printable() would escape (a line feed too).
bool has_control_character(std::string_view text);

}  // namespace duvore::fmtio
