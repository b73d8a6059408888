#include "fmtio/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace duvore::fmtio {

namespace {

char* fill_asterisks(char* p, int width) {
  std::memset(p, '*', static_cast<std::size_t>(width));
  return p + width;
}

// Right-justifies `len` characters of `text`, with an optional minus sign in front, in a
// field of `width` columns; the caller has checked that they fit.
char* put_justified(char* p, int width, bool minus, const char* text, int len) {
  const int pad = width - len - (minus ? 1 : 0);
  std::memset(p, ' ', static_cast<std::size_t>(pad));
  char* q = p + pad;
  if (minus) *q++ = '-';
  std::memcpy(q, text, static_cast<std::size_t>(len));
  return p + width;
}

// Infinity and NaN under F and E: the long word when it fits, "Inf" when only that fits.
char* put_nonfinite(char* p, double value, int width) {
  if (std::isnan(value)) {
    if (width < 3) return fill_asterisks(p, width);
    return put_justified(p, width, false, "NaN", 3);
  }
  const bool minus = value < 0;
  const int sign = minus ? 1 : 0;
  if (width >= 8 + sign) return put_justified(p, width, minus, "Infinity", 8);
  if (width >= 3 + sign) return put_justified(p, width, minus, "Inf", 3);
  return fill_asterisks(p, width);
}

bool all_zero_digits(const char* begin, const char* end) {
  for (const char* c = begin; c != end; ++c)
    if (*c >= '1' && *c <= '9') return false;
  return true;
}

#if defined(__SIZEOF_INT128__)
// Exact integer arithmetic for the digits of Ew.d, without the general conversion of the
// run-time library for the common case. A finite v > 0 is m 2^e with integers m < 2^53 and e;
// with q = digits - 1 - e10 (10^e10 <= v < 10^(e10 + 1)) the digits are the integer nearest
// to v 10^q, ties to even, which is exactly what std::to_chars gives. For |q| <= 27, 5^|q|
// has at most 63 bits and v 10^q is a ratio of integers below 2^128, so the quotient and the
// remainder, and with them the rounding, are exact. Outside that range (or for more than 17
// digits) the caller falls back to std::to_chars.
using U128 = unsigned __int128;

constexpr int max_power = 27;

// base^0 ... base^n, computed by the compiler.
template <std::uint64_t base, int n>
constexpr std::array<std::uint64_t, n + 1> powers() {
  std::array<std::uint64_t, n + 1> r{};
  r[0] = 1;
  for (int i = 1; i <= n; ++i) r[i] = r[i - 1] * base;
  return r;
}
constexpr auto powers_of_five = powers<5, max_power>();
constexpr auto powers_of_ten = powers<10, 17>();

std::uint64_t power_of_five(int k) { return powers_of_five[static_cast<std::size_t>(k)]; }
std::uint64_t power_of_ten(int k) { return powers_of_ten[static_cast<std::size_t>(k)]; }

// The quotient of num / den rounded to the nearest integer, ties to even (den > 0).
U128 divide_rounded(U128 num, U128 den) {
  U128 quotient, remainder;
  if ((num >> 64) == 0 && (den >> 64) == 0) {
    const auto n = static_cast<std::uint64_t>(num), d = static_cast<std::uint64_t>(den);
    quotient = n / d;
    remainder = n % d;
  } else {
    quotient = num / den;
    remainder = num % den;
  }
  const U128 twice = remainder << 1;  // remainder < den < 2^127
  if (twice > den || (twice == den && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// The integer nearest to v 10^q (ties to even), or false when the exact form does not fit.
bool scaled_integer(std::uint64_t m, int e, int q, U128& result) {
  if (q > max_power || q < -max_power) return false;
  if (q >= 0) {
    // v 10^q = m 5^q 2^(e + q); m 5^q < 2^116.
    const U128 num = static_cast<U128>(m) * power_of_five(q);
    const int shift = e + q;
    if (shift >= 0) {
      if (shift >= 11) return false;  // far too large for a valid q; never happens
      result = num << shift;
      return true;
    }
    if (shift <= -127) return false;
    // Division by 2^k: the quotient and the remainder by shifting.
    const int k = -shift;
    const U128 quotient = num >> k;
    const U128 remainder = num & ((static_cast<U128>(1) << k) - 1);
    const U128 half = static_cast<U128>(1) << (k - 1);
    result = quotient + ((remainder > half || (remainder == half && (quotient & 1) != 0)) ? 1 : 0);
    return true;
  }
  // v 10^q = m 2^(e + q) / 5^-q.
  const int shift = e + q;
  const U128 five = power_of_five(-q);
  if (shift >= 0) {
    if (shift > 74) return false;  // m 2^shift must stay below 2^127
    result = divide_rounded(static_cast<U128>(m) << shift, five);
    return true;
  }
  if (-shift > 64) return false;  // 5^-q 2^-shift must stay below 2^127
  result = divide_rounded(m, five << -shift);
  return true;
}

// The integer nearest to v 10^q from double precision, where that decides it. For |q| <= 22
// the power 10^|q| is an exact double, so x = v 10^q (or v / 10^-q) is one rounding away from
// the exact value X: |X - x| <= x 2^-53. The nearest integer of X is then that of x unless
// the fraction of x lies within that distance of one half, where this gives up and the exact
// integer arithmetic decides (ties among them). The machine does not change the answer, only
// how often this gives it.
constexpr std::array<double, 23> double_tens = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool double_scaled_integer(double v, int q, U128& result) {
  if (q > 22 || q < -22) return false;
  const double x = q >= 0 ? v * double_tens[static_cast<std::size_t>(q)]
                          : v / double_tens[static_cast<std::size_t>(-q)];
  if (!(x < 0x1p50)) return false;
  // Adding 2^52 rounds x to the nearest integer n (ties to even); the low bits of the sum's
  // significand are n.
  const double shifted = x + 0x1p52;
  const std::uint64_t n = std::bit_cast<std::uint64_t>(shifted) & ((std::uint64_t{1} << 52) - 1);
  const double fraction = x - (shifted - 0x1p52);  // both exact; at most 1/2
  const double distance = fraction < 0 ? -fraction : fraction;
  if (0.5 - distance <= x * 0x1p-50) return false;
  result = n;
  return true;
}

// The integer nearest to v 10^q, v = m 2^e, ties to even, or false when neither form fits.
bool nearest_scaled_integer(double v, std::uint64_t m, int e, int q, U128& result) {
  return double_scaled_integer(v, q, result) || scaled_integer(m, e, q, result);
}

// The decimal digits of u < 10^digits, with leading zeros, at p ... p + digits - 1; up to nine
// digits in 32-bit arithmetic, two at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> r{};
  for (std::size_t i = 0; i < 100; ++i) {
    r[2 * i] = static_cast<char>('0' + i / 10);
    r[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return r;
}();

void put_digits(char* p, std::uint64_t u, int digits) {
  if (digits > 9) {
    for (int i = digits - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    return;
  }
  auto w = static_cast<std::uint32_t>(u);
  int i = digits;
  for (; i >= 2; i -= 2) {
    const std::uint32_t pair = w % 100;
    w /= 100;
    std::memcpy(p + i - 2, digit_pairs.data() + std::size_t{2} * pair, 2);
  }
  if (i == 1) p[0] = static_cast<char>('0' + w);
}

// The `digits` significant digits of v > 0 (finite) as an integer n and the decimal exponent
// e10 of d.ddd x 10^e10, or false when the exact form does not apply.
bool exact_mantissa(double v, int digits, std::uint64_t& mantissa, int& e10) {
  if (digits > 17) return false;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>(bits >> 52) & 0x7ff;
  if (biased == 0) return false;  // subnormal: far outside the range anyway
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = biased - 1075;  // v = m 2^e
  // 2^(e + 52) <= v < 2^(e + 53): floor((e + 52) log10 2) is e10 or e10 - 1.
  int guess = ((e + 52) * 1233) >> 12;
  const std::uint64_t low = power_of_ten(digits - 1), high = power_of_ten(digits);
  U128 n;
  if (!nearest_scaled_integer(v, m, e, digits - 1 - guess, n)) return false;
  if (n >= high) {
    // Either the guess was one too low, or v rounds up into the next decade; in both cases
    // the value scaled for one decade more gives the digits.
    ++guess;
    if (!nearest_scaled_integer(v, m, e, digits - 1 - guess, n)) return false;
    if (n >= high) return false;  // cannot happen
  }
  if (n < low) return false;  // cannot happen
  mantissa = static_cast<std::uint64_t>(n);
  e10 = guess;
  return true;
}

// The same digits at p.
bool exact_digits(double v, int digits, char* p, int& e10) {
  std::uint64_t n = 0;
  if (!exact_mantissa(v, digits, n, e10)) return false;
  put_digits(p, n, digits);
  return true;
}
#else
bool exact_mantissa(double, int, std::uint64_t&, int&) { return false; }
bool exact_digits(double, int, char*, int&) { return false; }
#endif

}  // namespace

char* put_integer(char* p, long long value, int width) {
  if (width <= 0) return p;
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const int len = static_cast<int>(end - buf);
  if (len > width) return fill_asterisks(p, width);
  return put_justified(p, width, false, buf, len);
}

char* put_fixed(char* p, double value, int width, int decimals) {
  if (width <= 0) return p;
  if (decimals < 0) return fill_asterisks(p, width);
  if (!std::isfinite(value)) return put_nonfinite(p, value, width);
  // Below 1e22 the integer part has at most 22 digits and the stack buffer holds the digits;
  // a larger magnitude fits only a field of more than 22 columns and is formatted in a
  // buffer of its own.
  const double magnitude = std::fabs(value);
  constexpr double huge = 1e22;
  char small[96];
  std::string large;
  char* buf = small;
  std::size_t cap = sizeof small;
  if (magnitude >= huge) {
    if (width <= 22) return fill_asterisks(p, width);
    large.resize(static_cast<std::size_t>(decimals) + 330);
    buf = large.data();
    cap = large.size();
  } else if (static_cast<std::size_t>(decimals) + 32 > cap) {
    large.resize(static_cast<std::size_t>(decimals) + 32);
    buf = large.data();
    cap = large.size();
  }
  // Correctly rounded to `decimals` places: to_chars rounds the exact binary value, as printf
  // does.
  auto [end, ec] = std::to_chars(buf, buf + cap - 1, magnitude, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return fill_asterisks(p, width);
  if (decimals == 0) *end++ = '.';  // the point is written even with no decimals
  int len = static_cast<int>(end - buf);
  // A value that rounds to zero is written unsigned, as is a negative zero.
  const bool minus = std::signbit(value) && !all_zero_digits(buf, end);
  const int sign = minus ? 1 : 0;
  const char* text = buf;
  if (len + sign > width) {
    // The zero before the point is optional and goes first when one column is missing.
    if (len + sign == width + 1 && decimals > 0 && buf[0] == '0' && buf[1] == '.') {
      ++text;
      --len;
    } else {
      return fill_asterisks(p, width);
    }
  }
  return put_justified(p, width, minus, text, len);
}

bool exponent_digits(double v, int digits, std::uint64_t& mantissa, int& e10) {
  return digits >= 1 && v > 0 && std::isfinite(v) && exact_mantissa(v, digits, mantissa, e10);
}

char* put_exponent(char* p, double value, int width, int digits) {
  if (width <= 0) return p;
  if (digits < 1) return fill_asterisks(p, width);
  if (!std::isfinite(value)) return put_nonfinite(p, value, width);

  // "0." + digits + a four-character exponent.
  const int len = 2 + digits + 4;
  const bool minus = value < 0;  // false for a negative zero
  const int sign = minus ? 1 : 0;
  bool drop_zero = false;
  if (len + sign > width) {
    if (len + sign != width + 1) return fill_asterisks(p, width);
    drop_zero = true;
  }

  char* field = p;
  const int pad = width - len - sign + (drop_zero ? 1 : 0);
  std::memset(p, ' ', static_cast<std::size_t>(pad));
  p += pad;
  if (minus) *p++ = '-';
  if (!drop_zero) *p++ = '0';
  *p++ = '.';

  int exponent = 0;
  if (value == 0) {
    std::memset(p, '0', static_cast<std::size_t>(digits));
    p += digits;
  } else if (exact_digits(std::fabs(value), digits, p, exponent)) {
    p += digits;
    exponent += 1;  // d.ddd × 10^e is 0.dddd × 10^(e+1)
  } else {
    // d.ddd…e±xx with `digits` significant digits, correctly rounded; a rounding that carries
    // into a new decade (9.9999e4 to 1.000e+05) has already moved the exponent.
    char small[64];
    std::string large;
    char* buf = small;
    std::size_t cap = sizeof small;
    if (static_cast<std::size_t>(digits) + 16 > cap) {
      large.resize(static_cast<std::size_t>(digits) + 16);
      buf = large.data();
      cap = large.size();
    }
    const auto [end, ec] =
        std::to_chars(buf, buf + cap, std::fabs(value), std::chars_format::scientific, digits - 1);
    (void)ec;  // the buffer holds the longest form
    *p++ = buf[0];
    const char* q = buf + 1;
    if (*q == '.') ++q;
    while (*q != 'e') *p++ = *q++;
    ++q;  // 'e'
    const bool negative_exponent = *q++ == '-';
    std::from_chars(q, end, exponent);
    if (negative_exponent) exponent = -exponent;
    exponent += 1;  // d.ddd × 10^e is 0.dddd × 10^(e+1)
  }

  // Two exponent digits after the letter; three take the letter's place.
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude <= 99) {
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + magnitude / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  } else {
    *p++ = exponent < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  return field + width;
}

// ---------------------------------------------------------------------------------------------
// The parsed format: a flat list of operations in which each group is bracketed by a begin and
// an end operation, so that writing a record is a walk with a small stack of repeat counters.

namespace {

enum class Op { text, blanks, slash, integer, fixed, exponent, group_begin, group_end };

struct Instr {
  explicit Instr(Op op, int width = 0) : op(op), width(width) {}
  Op op;
  int width;         // Iw, Fw.d, Ew.d; the n of nX
  int decimals = 0;  // d of Fw.d and Ew.d
  int repeat = 1;    // the repeat count of a group (on group_begin)
  int partner = 0;   // the index of the matching group_begin / group_end
  std::string text;
};

constexpr int max_depth = 16;
constexpr int max_width = 1000;

class Parser {
 public:
  Parser(std::string_view text, std::vector<Instr>& out) : s_(text), out_(out) {}

  // Returns the index of the last top-level group_begin, or -1.
  int parse() {
    skip_blanks();
    expect('(');
    const int last_group = list(1);
    expect(')');
    skip_blanks();
    if (pos_ != s_.size()) fail("text after the closing parenthesis");
    return last_group;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("malformed format \"" + std::string(s_) + "\": " + what);
  }

  void skip_blanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skip_blanks();
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail(c == ')' ? "missing ')'" : "missing '('");
    ++pos_;
  }
  bool number(int& value) {
    skip_blanks();
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return false;
    long long v = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      v = v * 10 + (s_[pos_++] - '0');
      if (v > max_width) fail("number too large");
    }
    value = static_cast<int>(v);
    return true;
  }

  // The items of a group up to its closing parenthesis; commas separate items and may be left
  // out next to a slash. Returns the index of the last group_begin of this level, or -1.
  int list(int depth) {
    if (depth > max_depth) fail("groups nested too deeply");
    int last_group = -1;
    enum { start, comma, an_item, slash } prev = start;
    for (;;) {
      const char c = peek();
      if (c == ')') {
        if (prev == comma) fail("missing item after ','");
        return last_group;
      }
      if (c == '\0') fail("missing ')'");
      if (c == ',') {
        if (prev == start || prev == comma) fail("missing item before ','");
        ++pos_;
        prev = comma;
        continue;
      }
      if (prev == an_item && c != '/') fail("missing ',' between items");
      prev = item(depth, last_group) ? slash : an_item;
    }
  }

  // One item, with its repeat count; returns whether it was a slash.
  bool item(int depth, int& last_group) {
    int count = 0;
    const bool counted = number(count);
    if (counted && count == 0) fail("repeat count of zero");
    if (!counted) count = 1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    ++pos_;
    switch (c) {
      case '\'': {
        if (counted) fail("repeat count on a quoted text");
        Instr in(Op::text);
        for (;;) {
          if (pos_ >= s_.size()) fail("unterminated quoted text");
          const char t = s_[pos_++];
          if (t == '\'') {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
              in.text += '\'';
              ++pos_;
            } else {
              break;
            }
          } else {
            in.text += t;
          }
        }
        out_.push_back(std::move(in));
        return false;
      }
      case '(': {
        const int begin = static_cast<int>(out_.size());
        out_.push_back(Instr(Op::group_begin));
        out_[begin].repeat = count;
        list(depth + 1);
        expect(')');
        const int end = static_cast<int>(out_.size());
        out_.push_back(Instr(Op::group_end));
        out_[begin].partner = end;
        out_[end].partner = begin;
        last_group = begin;
        return false;
      }
      case '/':
        for (int i = 0; i < count; ++i) out_.push_back(Instr(Op::slash));
        return true;
      case 'X':
        if (!counted) fail("X needs a count");
        out_.push_back(Instr(Op::blanks, count));
        return false;
      case 'I':
      case 'F':
      case 'E': {
        Instr in(c == 'I' ? Op::integer : c == 'F' ? Op::fixed : Op::exponent);
        if (!number(in.width) || in.width == 0) fail("missing field width");
        if (c != 'I') {
          if (peek() != '.') fail("missing '.d'");
          ++pos_;
          if (!number(in.decimals)) fail("missing digits after '.'");
          if (c == 'E' && in.decimals == 0) fail("E needs at least one digit");
        }
        for (int i = 0; i < count; ++i) out_.push_back(in);
        return false;
      }
      default:
        fail("unknown edit descriptor");
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<Instr>& out_;
};

bool is_data(Op op) { return op == Op::integer || op == Op::fixed || op == Op::exponent; }

}  // namespace

struct Format::Program {
  std::vector<Instr> code;
  int reversion = 0;                // where values beyond the format resume
  bool reversion_has_data = false;  // false: extra values can never be written
};

Format::Format(std::string_view text) : program_(std::make_unique<Program>()) {
  const int last_group = Parser(text, program_->code).parse();
  program_->reversion = last_group < 0 ? 0 : last_group;
  program_->reversion_has_data =
      std::any_of(program_->code.begin() + program_->reversion, program_->code.end(),
                  [](const Instr& in) { return is_data(in.op); });
}

Format::~Format() = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

void Format::write(std::string& out, std::span<const FormatValue> values) const {
  const std::vector<Instr>& code = program_->code;
  const int size = static_cast<int>(code.size());
  struct Loop {
    int begin;
    int left;
  };
  std::array<Loop, max_depth + 1> loops;
  int depth = 0;
  std::size_t next = 0;
  int pc = 0;
  for (;;) {
    if (pc == size) {
      out += '\n';
      if (next == values.size()) return;
      if (!program_->reversion_has_data)
        throw std::logic_error("more values than the format can write");
      pc = program_->reversion;
      continue;
    }
    const Instr& in = code[pc];
    switch (in.op) {
      case Op::text:
        out += in.text;
        break;
      case Op::blanks:
        out.append(static_cast<std::size_t>(in.width), ' ');
        break;
      case Op::slash:
        out += '\n';
        break;
      case Op::group_begin:
        loops[depth++] = Loop{pc, in.repeat};
        break;
      case Op::group_end:
        if (--loops[depth - 1].left > 0) {
          pc = loops[depth - 1].begin;
        } else {
          --depth;
        }
        break;
      case Op::integer:
      case Op::fixed:
      case Op::exponent: {
        if (next == values.size()) {
          out += '\n';
          return;
        }
        const FormatValue& v = values[next++];
        if (v.is_integer != (in.op == Op::integer))
          throw std::logic_error(v.is_integer ? "an integer value for a real edit descriptor"
                                              : "a real value for an integer edit descriptor");
        const std::size_t at = out.size();
        out.append(static_cast<std::size_t>(in.width), ' ');
        char* p = out.data() + at;
        if (in.op == Op::integer) {
          put_integer(p, v.integer, in.width);
        } else if (in.op == Op::fixed) {
          put_fixed(p, v.real, in.width, in.decimals);
        } else {
          put_exponent(p, v.real, in.width, in.decimals);
        }
        break;
      }
    }
    ++pc;
  }
}

std::string Format::operator()(std::initializer_list<FormatValue> values) const {
  std::string out;
  write(out, std::span<const FormatValue>(values.begin(), values.size()));
  return out;
}

}  // namespace duvore::fmtio
