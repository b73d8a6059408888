// Formatted records from format strings such as "(F8.4,4(',',E12.4))": quoted text, nX, Iw,
// Fw.d, Ew.d, '/', repeat counts on descriptors and on groups. A format is parsed once and
// reused for every record written with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace duvore::fmtio {

// One value of a formatted write: integers go to I descriptors, reals to F and E.
struct FormatValue {
  FormatValue(int v) : is_integer(true), integer(v) {}
  FormatValue(long long v) : is_integer(true), integer(v) {}
  FormatValue(double v) : is_integer(false), real(v) {}
  bool is_integer;
  long long integer = 0;
  double real = 0;
};

class Format {
 public:
  // Throws std::invalid_argument for a malformed format string.
  explicit Format(std::string_view text);
  ~Format();
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;

  // Appends the records the values produce, each ended by '\n'. Output goes on through literal
  // text until a data descriptor has no value left; values beyond the end of the format start
  // a new record at the last top-level group (format reversion). A value of the wrong kind for
  // its descriptor throws std::logic_error.
  void write(std::string& out, std::span<const FormatValue> values) const;
  std::string operator()(std::initializer_list<FormatValue> values = {}) const;

 private:
  struct Program;
  std::unique_ptr<Program> program_;
};

// The edit descriptors on their own, for writers of large files. Each writes exactly `width`
// characters at p (asterisks when the value does not fit) and returns p + width.
char* put_integer(char* p, long long value, int width);            // Iw
char* put_fixed(char* p, double value, int width, int decimals);   // Fw.d
char* put_exponent(char* p, double value, int width, int digits);  // Ew.d

// The `digits` significant digits Ew.d writes for v > 0 (finite), as an integer mantissa
// (10^(digits - 1) <= mantissa < 10^digits) and the decimal exponent e10 of its first digit:
// Ew.d shows mantissa x 10^(e10 + 1 - digits). False where Ew.d takes the general conversion
// (std::to_chars) instead of this exact integer form.
bool exponent_digits(double v, int digits, std::uint64_t& mantissa, int& e10);

}  // namespace duvore::fmtio
