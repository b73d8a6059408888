#include "fmtio/list_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "fmtio/io_error.h"

namespace duvore::fmtio {

namespace {

// A message shows at most this much of a token, so that a binary file or a megabyte-long cell
// cannot flood the console.
constexpr std::size_t shown_token_bytes = 40;

// A double is fixed by at most 767 significant decimal digits (the longest exact midpoint
// between two neighbours), so 800 kept digits plus a sticky 1 for any nonzero digits dropped
// round exactly as the full string would, while the conversion stays cheap on huge tokens.
constexpr std::size_t kept_digits = 800;

// Exponents are clamped here: far beyond the range of a double either way, and far from the
// limits of long long when a mantissa's own digits are added.
constexpr long long exponent_limit = 1'000'000'000;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string shown(std::string_view token) {
  std::string out;
  const std::size_t kept = std::min(token.size(), shown_token_bytes);
  for (std::size_t i = 0; i < kept; ++i) {
    const auto byte = static_cast<unsigned char>(token[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  if (token.size() > kept) out += "...";
  return out;
}

bool equals_lowercase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// The spellings of infinities and NaNs that C libraries and spreadsheets write ("1.#INF" and
// "1.#QNAN" come from older Windows runtimes). They get their own message, since "not a number"
// would be confusing for "Infinity".
bool spells_non_finite(std::string_view token) {
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
  if (equals_lowercase(token, "inf") || equals_lowercase(token, "infinity") ||
      equals_lowercase(token, "nan"))
    return true;
  if (token.size() > 4 && equals_lowercase(token.substr(0, 4), "nan(") && token.back() == ')')
    return true;
  return token.size() > 3 && is_digit(token[0]) && token[1] == '.' && token[2] == '#';
}

// A number as written: its value is (negative ? -1 : 1) * 0.digits * 10^exponent, with no
// leading zeros in digits and no trailing ones unless a sticky digit stands for dropped ones.
// Keeping the decimal form lets integer fields be checked exactly, without a double between.
struct Decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

long long clamp_exponent(long long value) {
  return std::clamp(value, -exponent_limit, exponent_limit);
}

// Accepts an optional sign, digits with an optional decimal point (at least one digit), and
// an optional exponent: a letter E, e, D or d, an optional sign and digits.
std::optional<Decimal> parse_decimal(std::string_view text) {
  Decimal number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  bool any_digit = false;
  bool after_point = false;
  bool dropped_nonzero = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (after_point) return std::nullopt;
      after_point = true;
    } else if (is_digit(c)) {
      any_digit = true;
      if (number.digits.empty() && c == '0') {
        if (after_point) number.exponent = clamp_exponent(number.exponent - 1);
        continue;
      }
      if (number.digits.size() < kept_digits)
        number.digits += c;
      else if (c != '0')
        dropped_nonzero = true;
      if (!after_point) number.exponent = clamp_exponent(number.exponent + 1);
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size()) {
    const char letter = text[i];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return std::nullopt;
    ++i;
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long exponent = 0;
    for (; i < text.size(); ++i) {
      if (!is_digit(text[i])) return std::nullopt;
      exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_limit);
    }
    number.exponent = clamp_exponent(number.exponent + (negative_exponent ? -exponent : exponent));
  }
  if (dropped_nonzero) {
    number.digits += '1';
  } else {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  }
  if (number.digits.empty()) number.exponent = 0;
  return number;
}

// The nearest double, or nothing when the value is beyond the range of a double. Values too
// small for a double become zero, as a spreadsheet would show them.
std::optional<double> to_double(const Decimal& number) {
  const double sign = number.negative ? -1.0 : 1.0;
  if (number.digits.empty()) return sign * 0.0;
  // 0.1e310 is beyond the largest double; 0.9e-330 is below half the smallest subnormal.
  if (number.exponent > 310) return std::nullopt;
  if (number.exponent < -330) return sign * 0.0;
  const std::string text = "0." + number.digits + "e" + std::to_string(number.exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (number.exponent > 0) return std::nullopt;
    return sign * 0.0;
  }
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return sign * value;
}

enum class IntegerCheck { ok, not_integral, out_of_range };

IntegerCheck to_integer(const Decimal& number, int& value) {
  if (number.digits.size() > static_cast<std::size_t>(std::max(number.exponent, 0LL)))
    return IntegerCheck::not_integral;
  if (number.exponent > 10) return IntegerCheck::out_of_range;
  long long magnitude = 0;
  for (long long i = 0; i < number.exponent; ++i) {
    const std::size_t index = static_cast<std::size_t>(i);
    magnitude = magnitude * 10 + (index < number.digits.size() ? number.digits[index] - '0' : 0);
  }
  const long long signed_value = number.negative ? -magnitude : magnitude;
  if (signed_value < INT_MIN || signed_value > INT_MAX) return IntegerCheck::out_of_range;
  value = static_cast<int>(signed_value);
  return IntegerCheck::ok;
}

// A repeat count is a positive integer with no sign. Counts beyond any read's length are
// clamped: only the number of fields left matters.
std::optional<std::size_t> parse_repeat_count(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t count = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(c - '0'), INT_MAX);
  }
  if (count == 0) return std::nullopt;
  return count;
}

[[noreturn]] void fail_open(const std::string& name, int error) {
  throw IoError(name + ": cannot open the input file: " + std::strerror(error));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { ::close(fd_); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ListReader::ListReader(std::string name, std::string content, std::ostream& warnings)
    : name_(std::move(name)), content_(std::move(content)), warnings_(warnings) {
  std::size_t begin = content_.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  while (begin < content_.size()) {
    std::size_t end = content_.find('\n', begin);
    const std::size_t next = end == std::string::npos ? content_.size() : end + 1;
    if (end == std::string::npos) end = content_.size();
    if (end > begin && content_[end - 1] == '\r') --end;
    lines_.push_back({begin, end - begin});
    begin = next;
  }
}

ListReader ListReader::open(const std::string& name, const std::string& path,
                            std::ostream& warnings) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_open(name, errno);
  const FileDescriptor file(fd);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) fail_open(name, errno);
  if (S_ISDIR(status.st_mode)) fail_open(name, EISDIR);
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      fail_open(name, errno);
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return ListReader(name, std::move(content), warnings);
}

std::string_view ListReader::line(int number) const {
  const LineSpan& span = lines_[static_cast<std::size_t>(number - 1)];
  return std::string_view(content_).substr(span.begin, span.size);
}

void ListReader::fail_value(int line, const Field& field, std::string_view token,
                            std::string_view problem) const {
  throw IoError(name_ + ":" + std::to_string(line) + ": cannot read the " +
                std::string(field.what) + ": \"" + shown(token) + "\" " + std::string(problem));
}

void ListReader::fail_end_of_file(std::string_view what) const {
  // A file without a single line has no line to name.
  if (line_count() == 0) throw IoError(name_ + ": the file is empty");
  throw IoError(name_ + ":" + std::to_string(line_count()) + ": end of file while reading the " +
                std::string(what));
}

void ListReader::warn_continuation(int from_line, int to_line, std::string_view what) const {
  warnings_ << name_ << ':' << to_line << ": warning: line " << from_line << " ends before the "
            << what << "; it is read from line " << to_line << '\n';
}

void ListReader::store(const Field& field, std::string_view value, std::string_view token,
                       int line) const {
  if (spells_non_finite(value)) fail_value(line, field, token, "is not a finite number");
  const std::optional<Decimal> number = parse_decimal(value);
  if (!number) {
    fail_value(line, field, token,
               field.kind == Field::Kind::integer ? "is not an integer" : "is not a number");
  }
  const std::optional<double> real = to_double(*number);
  if (!real) fail_value(line, field, token, "is not a finite number");
  switch (field.kind) {
    case Field::Kind::real:
      *field.real = *real;
      break;
    case Field::Kind::any_number:
      break;
    case Field::Kind::integer: {
      int integer = 0;
      switch (to_integer(*number, integer)) {
        case IntegerCheck::ok:
          *field.integer = integer;
          break;
        case IntegerCheck::not_integral:
          fail_value(line, field, token, "is not an integer");
        case IntegerCheck::out_of_range:
          fail_value(line, field, token, "is out of range");
      }
      break;
    }
  }
}

// The fields are filled from a stream of items: values, empty fields and a slash. The scan
// treats the end of a line as a blank, so a read that runs short continues on the next line.
// A comma right after a value is that value's separator; any other comma (at the start of the
// read, or after another comma with only blanks or line ends between) is an empty field.
void ListReader::read(std::initializer_list<Field> fields) {
  if (fields.size() == 0) {
    skip("line");
    return;
  }
  const Field* field = fields.begin();
  const Field* const end = fields.end();
  if (next_line_ > line_count()) fail_end_of_file(field->what);
  int current = next_line_;
  std::string_view text = line(current);
  std::size_t pos = 0;
  int last_item_line = current;  // where the previous item, or the read, began
  bool after_value = false;      // a comma now only separates the value before it

  auto note_item = [&] {
    if (current != last_item_line) warn_continuation(last_item_line, current, field->what);
    last_item_line = current;
  };

  while (field != end) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos == text.size()) {
      if (current == line_count()) fail_end_of_file(field->what);
      text = line(++current);
      pos = 0;
      continue;
    }
    const char c = text[pos];
    if (c == ',') {
      ++pos;
      if (after_value) {
        after_value = false;
      } else {
        note_item();
        ++field;
      }
      continue;
    }
    if (c == '/') {
      note_item();
      break;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !ends_token(text[pos])) ++pos;
    const std::string_view token = text.substr(start, pos - start);
    note_item();
    after_value = true;
    const std::size_t star = token.find('*');
    if (star == std::string_view::npos) {
      store(*field, token, token, current);
      ++field;
      continue;
    }
    const std::optional<std::size_t> count = parse_repeat_count(token.substr(0, star));
    if (!count) {
      fail_value(current, *field, token,
                 field->kind == Field::Kind::integer ? "is not an integer" : "is not a number");
    }
    const std::string_view value = token.substr(star + 1);
    for (std::size_t copies = *count; copies > 0 && field != end; --copies, ++field) {
      if (!value.empty()) store(*field, value, token, current);
    }
  }
  next_line_ = current + 1;
}

void ListReader::skip(std::string_view heading) {
  if (next_line_ > line_count()) fail_end_of_file(heading);
  ++next_line_;
}

}  // namespace duvore::fmtio
