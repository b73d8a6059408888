#include "fmtio/list_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace duvore::fmtio {

namespace {

// A record is ended before an item that would bring it to this many characters.
constexpr std::size_t record_limit = 80;

// The item exactly as it is appended to a record that is not empty. A real is at most
// " -" + "1.23456789E-308" and an integer " -2147483648".
std::string_view format_item(const ListItem& item, char (&buf)[32]) {
  switch (item.kind()) {
    case ListItem::Kind::text:
      return item.text();
    case ListItem::Kind::integer: {
      buf[0] = ' ';
      const auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, item.integer());
      return std::string_view(buf, static_cast<std::size_t>(end - buf));
    }
    case ListItem::Kind::real:
      break;
  }
  const double value = item.real();
  buf[0] = ' ';
  // A negative zero is written as zero.
  buf[1] = value < 0 ? '-' : ' ';
  char* p = buf + 2;
  if (std::isnan(value)) {
    std::copy_n("NaN", 3, p);
    return std::string_view(buf, 5);
  }
  if (std::isinf(value)) {
    std::copy_n("Infinity", 8, p);
    return std::string_view(buf, 10);
  }
  // "%.9G": to_chars with a precision follows printf's %g rules (at most nine significant
  // digits, trailing zeros removed, exponent form outside 1e-4 <= |x| < 1e9, an exponent of
  // at least two digits), in lower case.
  auto [end, ec] =
      std::to_chars(p, buf + sizeof buf, std::fabs(value), std::chars_format::general, 9);
  char* exponent = static_cast<char*>(std::memchr(p, 'e', static_cast<std::size_t>(end - p)));
  if (std::memchr(p, '.', static_cast<std::size_t>(end - p)) == nullptr) {
    // The point goes after the last mantissa digit: "0.", "100.", "1.E+10".
    char* at = exponent != nullptr ? exponent : end;
    std::memmove(at + 1, at, static_cast<std::size_t>(end - at));
    *at = '.';
    ++end;
    if (exponent != nullptr) ++exponent;
  }
  if (exponent != nullptr) *exponent = 'E';
  return std::string_view(buf, static_cast<std::size_t>(end - buf));
}

}  // namespace

void write_list(std::string& out, std::initializer_list<ListItem> items) {
  std::size_t record_start = out.size();
  for (const ListItem& item : items) {
    char buf[32];
    const std::string_view text = format_item(item, buf);
    std::size_t length = out.size() - record_start;
    if (length > 0 && length + text.size() >= record_limit) {
      out += '\n';
      record_start = out.size();
      length = 0;
    }
    if (length == 0 && item.kind() == ListItem::Kind::text) out += ' ';
    out += text;
  }
  out += '\n';
}

std::string list_record(std::initializer_list<ListItem> items) {
  std::string out;
  write_list(out, items);
  return out;
}

void put_list_real(std::string& out, double value) {
  char buf[32];
  out += format_item(ListItem(value), buf);
}

}  // namespace duvore::fmtio
