#include "ensemble/sites.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "fmtio/failure.h"
#include "fmtio/printable.h"
#include "fmtio/printf.h"
#include "wave/study_options.h"

namespace duvore::ensemble {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t comma = line.find(',');
    fields.push_back(trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return fields;
}

// A number of the file, read as the options are (wave::read_number): a decimal or exponent
// form with an optional sign ('+' too, as spreadsheets write it); a value below the smallest
// double reads as its nearest one (0 or a subnormal); one beyond the largest is not finite.
std::optional<double> parse_number(std::string_view v) {
  double value = 0;
  if (wave::read_number(v, value) != wave::NumberProblem::none) return std::nullopt;
  return value;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::vector<Site> read_sites(std::istream& in, const std::string& name) {
  std::vector<Site> sites;
  std::set<std::string, std::less<>> names;
  std::string line;
  int number = 0;
  std::size_t columns = 0;
  auto fail = [&](const std::string& message) {
    return input_error(name + ":" + std::to_string(number) + ": " + message);
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = trim(line);
    if (columns == 0) {
      const std::vector<std::string_view> header = split(text);
      std::string names_found;
      for (std::string_view h : header) {
        if (!names_found.empty()) names_found += ',';
        names_found += lower(h);
      }
      if (names_found == "name,x,y,z")
        columns = 4;
      else if (names_found == "name,x,y,z,vs30")
        columns = 5;
      else
        throw fail("expected the header name,x,y,z or name,x,y,z,vs30, found \"" +
                   fmtio::printable(line) + "\"");
      continue;
    }
    if (text.empty() || text.front() == '#') continue;
    const std::vector<std::string_view> f = split(text);
    if (f.size() != columns)
      throw fail("expected " + std::to_string(columns) + " fields, found " +
                 std::to_string(f.size()));
    Site s;
    s.name = std::string(f[0]);
    if (s.name.empty()) throw fail("empty site name");
    // A carriage return splits a row for any reader of the tables the name is copied into, an
    // escape sequence reaches the terminal: names are refused with them.
    if (fmtio::has_control_character(s.name))
      throw fail("site name \"" + fmtio::printable(s.name) +
                 "\" holds a control character (tab, carriage return, NUL, escape, ...)");
    if (s.name.find('"') != std::string::npos)
      throw fail("site names are written without quotes: " + s.name);
    if (!names.insert(s.name).second) throw fail("site " + s.name + " appears twice");
    const char* quantity[] = {"x", "y", "z", "vs30"};
    double* target[] = {&s.x, &s.y, &s.z, nullptr};
    double vs30 = 0;
    target[3] = &vs30;
    for (std::size_t c = 1; c < columns; ++c) {
      const std::string_view v = f[c];
      const std::optional<double> value = parse_number(v);
      if (!value)
        throw fail(std::string(quantity[c - 1]) + " of site " + s.name + ": \"" +
                   fmtio::printable(v) + "\" is not a finite number");
      *target[c - 1] = *value;
    }
    if (columns == 5) {
      if (!(vs30 > 0)) throw fail("vs30 of site " + s.name + " must be positive");
      s.vs30 = vs30;
    }
    sites.push_back(std::move(s));
  }
  if (columns == 0) throw input_error(name + ":1: empty file, expected the header name,x,y,z");
  if (sites.empty()) throw fail("no sites after the header");
  return sites;
}

std::vector<Site> read_sites(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw input_error(path + ": is a folder; --sites takes a file of sites");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw input_error(path + ": cannot open the sites file");
  return read_sites(in, path);
}

GridShape grid_shape(const GridSpec& g) {
  auto count = [](double lo, double hi, double step) {
    const double n = std::floor((hi - lo) / step + 1e-9) + 1;
    return n > static_cast<double>(max_grid_sites) ? max_grid_sites + 1 : static_cast<long long>(n);
  };
  return {count(g.xmin, g.xmax, g.dx), count(g.ymin, g.ymax, g.dy)};
}

std::vector<Site> grid_sites(const GridSpec& g) {
  const GridShape shape = grid_shape(g);
  if (shape.nx * shape.ny > max_grid_sites)
    throw usage_error("--grid: more than " + std::to_string(max_grid_sites) + " sites");
  std::vector<Site> sites;
  sites.reserve(static_cast<std::size_t>(shape.nx * shape.ny));
  for (long long j = 0; j < shape.ny; ++j)
    for (long long i = 0; i < shape.nx; ++i) {
      Site s;
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "x" + string + ...
      s.name = "x";
      s.name += std::to_string(i);
      s.name += "-y";
      s.name += std::to_string(j);
      s.x = g.xmin + static_cast<double>(i) * g.dx;
      s.y = g.ymin + static_cast<double>(j) * g.dy;
      sites.push_back(std::move(s));
    }
  return sites;
}

std::vector<Site> observation_sites(const std::vector<double>& x, const std::vector<double>& y,
                                    const std::vector<double>& z) {
  std::vector<Site> sites;
  for (std::size_t i = 0; i < x.size() && i < y.size() && i < z.size(); ++i) {
    sites.push_back({fmtio::printf_string("point-%03d", static_cast<int>(i + 1)), x[i], y[i], z[i],
                     std::nullopt});
  }
  return sites;
}

}  // namespace duvore::ensemble
