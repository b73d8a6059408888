// printf-style formatting into a std::string of the length the text needs: no fixed buffer, so
// nothing is cut, and the digits are those of the C library's printf.
#pragma once

#include <string>

namespace duvore::fmtio {

// The text that std::printf(format, ...) would write.
std::string printf_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace duvore::fmtio
