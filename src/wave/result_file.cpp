#include "wave/result_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "fmtio/file_formats.h"
#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

constexpr int data_line_length = 1 + 6 * fmtio::result_value_format.width;  // 1X,6E12.5

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) {
  std::string q(1, '"');
  q.append(s);
  q += '"';
  return q;
}

// Advances over a run of digits; returns how many there were.
std::size_t digits_at(std::string_view s, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos - start;
}

int parse_integer_field(std::string_view field) {
  std::string_view t = trim(field);
  if (t.empty()) throw WaveError("empty integer field");
  if (t.front() == '+') t.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size())
    throw WaveError("not an integer: " + quoted(trim(field)));
  return value;
}

// Field `index` (0-based) of width `width` after the leading blank column; short lines are
// padded with blanks, as a formatted read pads them.
std::string_view column_field(std::string_view line, int index, int width) {
  std::size_t start = 1 + static_cast<std::size_t>(index) * width;
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

class LineReader {
 public:
  LineReader(std::istream& in, const std::string& name) : in_(in), name_(name) {}
  // Next line without its end-of-line characters; false at end of file.
  bool next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  [[noreturn]] void fail(const std::string& message) const {
    throw WaveError(name_ + ":" + std::to_string(number_) + ": " + message);
  }
  void require(std::string& line, const char* what) {
    if (!next(line)) {
      ++number_;
      fail("unexpected end of file, expected " + std::string(what));
    }
  }

 private:
  std::istream& in_;
  const std::string& name_;
  int number_ = 0;
};

}  // namespace

double parse_real_field(std::string_view field) {
  std::string_view t = trim(field);
  if (t.empty()) throw WaveError("empty number field");
  // Mantissa: [sign] digits [. digits], at least one digit.
  std::size_t pos = 0;
  if (t[pos] == '+' || t[pos] == '-') ++pos;
  std::size_t ndig = digits_at(t, pos);
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    ndig += digits_at(t, pos);
  }
  if (ndig == 0) throw WaveError("not a number: " + quoted(t));
  std::string text(t.substr(0, pos));
  // Exponent: E or D with optional sign, or a bare sign (three-digit exponents drop the E).
  if (pos < t.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[pos])));
    if (c == 'E' || c == 'D') {
      ++pos;
    } else if (c != '+' && c != '-') {
      throw WaveError("not a number: " + quoted(t));
    }
    std::size_t exp_start = pos;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
    if (digits_at(t, pos) == 0 || pos != t.size()) throw WaveError("not a number: " + quoted(t));
    text += 'e';
    text += t.substr(exp_start);
  }
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value))
    throw WaveError("number out of range: " + quoted(t));
  return value;
}

ResultSpectra read_result_file(std::istream& in, const std::string& name) {
  LineReader lines(in, name);
  std::string line;
  ResultSpectra r;

  lines.require(line, "the frequency grid (dom, iom1, nom)");
  try {
    r.dom = parse_real_field(column_field(line, 0, 10));
    r.iom1 = parse_integer_field(line.size() > 11 ? std::string_view(line).substr(11, 10) : "");
    r.nom = parse_integer_field(line.size() > 21 ? std::string_view(line).substr(21, 10) : "");
  } catch (const WaveError& e) {
    lines.fail(std::string("frequency grid: ") + e.what());
  }
  if (!trim(line.size() > 31 ? std::string_view(line).substr(31) : "").empty())
    lines.fail("frequency grid: unexpected text after column 31");
  if (!(r.dom > 0))
    lines.fail("frequency grid: dom must be positive, found " +
               quoted(trim(column_field(line, 0, 10))));
  if (r.iom1 < 1 || r.nom < r.iom1)
    lines.fail("frequency grid: need 1 <= iom1 <= nom, found iom1 = " + std::to_string(r.iom1) +
               ", nom = " + std::to_string(r.nom));

  lines.require(line, "the number of observation points");
  try {
    r.nob = parse_integer_field(column_field(line, 0, 10));
  } catch (const WaveError& e) {
    lines.fail(std::string("number of observation points: ") + e.what());
  }
  if (!trim(line.size() > 11 ? std::string_view(line).substr(11) : "").empty())
    lines.fail("number of observation points: unexpected text after column 11");
  if (r.nob < 1 || r.nob > max_points)
    lines.fail("number of observation points: expected 1 to " + std::to_string(max_points) +
               ", found " + std::to_string(r.nob));

  for (int i = 0; i < 3; ++i) {
    lines.require(line, "an empty line");
    if (!trim(line).empty()) lines.fail("expected an empty line before the spectra");
  }

  const int nk = r.nom - r.iom1 + 1;
  r.spectra.resize(r.nob);
  for (int iob = 0; iob < r.nob; ++iob) {
    auto& point = r.spectra[iob];
    for (int k = r.iom1; k <= r.nom; ++k) {
      lines.require(line, ("the spectra of observation point " + std::to_string(iob + 1) +
                           " at frequency index " + std::to_string(k))
                              .c_str());
      std::string_view body = std::string_view(line);
      while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
      if (body.size() != static_cast<std::size_t>(data_line_length))
        lines.fail("expected a line of " + std::to_string(data_line_length) +
                   " characters (a blank and six 12-column numbers), found " +
                   std::to_string(body.size()));
      std::array<double, 6> v{};
      for (int f = 0; f < 6; ++f) {
        try {
          v[f] = parse_real_field(column_field(body, f, 12));
        } catch (const WaveError& e) {
          static constexpr const char* field_names[6] = {"Re gx", "Im gx", "Re gy",
                                                         "Im gy", "Re gz", "Im gz"};
          lines.fail("field " + std::to_string(f + 1) + " (" + field_names[f] + "): " + e.what() +
                     ", expected a number such as 0.12345E-03");
        }
      }
      if (point.empty()) point.reserve(static_cast<std::size_t>(nk));
      point.push_back({cplx(v[0], v[1]), cplx(v[2], v[3]), cplx(v[4], v[5])});
    }
  }
  while (lines.next(line))
    if (!trim(line).empty())
      lines.fail("unexpected text after the last spectrum line (the header announces " +
                 std::to_string(r.nob) + " point(s) of " + std::to_string(nk) + " frequencies)");
  return r;
}

ResultSpectra read_result_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WaveError(path + ": cannot open the result file");
  return read_result_file(in, path);
}

std::optional<SignConvention> read_listing_sign(std::istream& in, const std::string& name) {
  static constexpr std::string_view changed_text =
      "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED";
  static constexpr std::string_view not_changed_text =
      "SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED";
  int changed_line = 0, unchanged_line = 0, number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++number;
    std::string_view t = trim(line);
    if (t == changed_text && changed_line == 0) changed_line = number;
    if (t == not_changed_text && unchanged_line == 0) unchanged_line = number;
  }
  if (changed_line && unchanged_line)
    throw WaveError(name + ":" + std::to_string(std::max(changed_line, unchanged_line)) +
                    ": the listing says both that the signs are changed (line " +
                    std::to_string(changed_line) + ") and not changed (line " +
                    std::to_string(unchanged_line) + "); give --sign changed|unchanged");
  if (changed_line) return SignConvention::minus_iwt;
  if (unchanged_line) return SignConvention::plus_iwt;
  return std::nullopt;
}

}  // namespace duvore::wave
