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

std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::vector<std::string> site_header_names(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  std::vector<std::string> names;
  for (std::string_view h : split(without_line_end(line))) {
    std::string n(h);
    for (char& c : n)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    names.push_back(std::move(n));
  }
  return names;
}

std::vector<std::string_view> site_fields(std::string_view line) {
  const std::string_view text = trim(without_line_end(line));
  if (text.empty() || text.front() == '#') return {};
  return split(text);
}

std::optional<double> site_number(std::string_view v) {
  double value = 0;
  if (wave::read_number(v, value) != wave::NumberProblem::none) return std::nullopt;
  return value;
}

std::string site_name_problem(const std::string& name) {
  if (name.empty()) return "empty site name";
  // A carriage return splits a row for any reader of the tables the name is copied into, an
  // escape sequence reaches the terminal: names are refused with them.
  if (fmtio::has_control_character(name))
    return "site name \"" + fmtio::printable(name) +
           "\" holds a control character (tab, carriage return, NUL, escape, ...)";
  if (name.find('"') != std::string::npos) return "site names are written without quotes: " + name;
  return {};
}

std::string not_a_number(std::string_view quantity, const std::string& site,
                         std::string_view text) {
  return std::string(quantity) + " of site " + site + ": \"" + fmtio::printable(text) +
         "\" is not a finite number";
}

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
    if (columns == 0) {
      std::string names_found;
      for (const std::string& h : site_header_names(line)) {
        if (!names_found.empty()) names_found += ',';
        names_found += h;
      }
      if (names_found == "name,x,y,z")
        columns = 4;
      else if (names_found == "name,x,y,z,vs30")
        columns = 5;
      else {
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        throw fail("expected the header name,x,y,z or name,x,y,z,vs30, found \"" +
                   fmtio::printable(without_line_end(line)) + "\"");
      }
      continue;
    }
    const std::vector<std::string_view> f = site_fields(line);
    if (f.empty()) continue;
    if (f.size() != columns)
      throw fail("expected " + std::to_string(columns) + " fields, found " +
                 std::to_string(f.size()));
    Site s;
    s.name = std::string(f[0]);
    if (const std::string problem = site_name_problem(s.name); !problem.empty())
      throw fail(problem);
    if (!names.insert(s.name).second) throw fail("site " + s.name + " appears twice");
    const char* quantity[] = {"x", "y", "z", "vs30"};
    double* target[] = {&s.x, &s.y, &s.z, nullptr};
    double vs30 = 0;
    target[3] = &vs30;
    for (std::size_t c = 1; c < columns; ++c) {
      const std::optional<double> value = site_number(f[c]);
      if (!value) throw fail(not_a_number(quantity[c - 1], s.name, f[c]));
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
