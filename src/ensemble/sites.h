// The sites of an ensemble: read from a CSV file, laid out on a grid, or taken from the input
// file's observation points.
#pragma once

#include <istream>
#include <optional>
#include <string>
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
