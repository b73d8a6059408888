// The sites of an ensemble: read from a CSV file, laid out on a grid, or taken from the input
// file's observation points.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/options.h"

namespace duvore::ensemble {

struct Site {
  std::string name;
  double x = 0, y = 0, z = 0;  // m, the input file's frame, z positive downward
  std::optional<double> vs30;  // m/s, when the sites file gives it
};

// Reads a sites file: a header line "name,x,y,z" or "name,x,y,z,vs30" (names in any case,
// blanks around them ignored), then one site per line. Fields are separated by commas; blanks
// around a field are ignored; a UTF-8 byte-order mark and Windows line ends are accepted;
// empty lines and lines beginning with '#' are skipped. A name is not empty, holds no quote and
// no control character and appears once; coordinates are finite numbers (a leading '+'
// allowed; one below the smallest double reads as its nearest double) and vs30 a positive one.
// Throws Failure (input) "name:line: ..." for anything else and for a file without sites; user
// text in the messages has its control characters escaped (fmtio::printable).
// The path form says so when the path is a folder.
std::vector<Site> read_sites(std::istream& in, const std::string& name);
std::vector<Site> read_sites(const std::string& path);

// The reader of fields, numbers and names that both kinds of sites files share (in metres
// here, in degrees in geography.h), so that both accept and refuse the same text.
//
// The names of a header line: a UTF-8 byte-order mark and a Windows line end removed, blanks
// around each name ignored, lower case.
std::vector<std::string> site_header_names(std::string_view line);
// The fields of a line after the header: split at commas, blanks (space, tab) around each
// removed, a Windows line end ignored; none for an empty line or a comment ('#').
std::vector<std::string_view> site_fields(std::string_view line);
// A number of the file, read as the options are (wave::read_number): a decimal or exponent
// form with an optional sign ('+' too, as spreadsheets write it); a value below the smallest
// double reads as its nearest one (0 or a subnormal); none for anything else, a value beyond
// the largest double among them.
std::optional<double> site_number(std::string_view v);
// Why a site name is refused (empty, a control character, a quote), user text escaped
// (fmtio::printable); empty when it is accepted.
std::string site_name_problem(const std::string& name);
// The message for a field that is not a number: "QUANTITY of site NAME: \"TEXT\" is not a
// finite number", TEXT escaped.
std::string not_a_number(std::string_view quantity, const std::string& site, std::string_view text);

// The most sites a grid may have (a mistaken step should not fill the disk).
inline constexpr long long max_grid_sites = 10'000'000;

// The sites of a grid at z = 0, row by row: y outer (increasing), x inner (increasing), named
// "x<i>-y<j>" by their 0-based column and row. Throws Failure (usage) for more than
// max_grid_sites sites.
std::vector<Site> grid_sites(const GridSpec& g);

// Columns and rows of a grid (as grid_sites lays them out).
struct GridShape {
  long long nx = 0, ny = 0;
};
GridShape grid_shape(const GridSpec& g);

// The sites of the input file's observation points, named "point-NNN" by their 1-based number.
std::vector<Site> observation_sites(const std::vector<double>& x, const std::vector<double>& y,
                                    const std::vector<double>& z);

}  // namespace duvore::ensemble
