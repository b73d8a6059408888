// The time step of a run. The result file carries it only through dom, printed with six
// decimals, so pi / (nom dom) is off by up to a few parts in a million (0.01000001 s for 0.01 s).
// The run listing prints the input's step with four decimals (F8.4), the number of samples and
// dom with seven decimals (F10.7). The step taken is the shortest decimal number that every
// printed value allows: the input's own step, when it has at most about seven significant
// digits and the listing is there, and otherwise the value recovered from the result file,
// rounded no further than its six decimals allow.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "wave/result_file.h"

namespace duvore::wave {

// What the run listing prints of the time grid (lines " Num. of Time, Delta Time and Min. Period
// (s)=" and " Num. of Omega, and Delta Omega (rad/sec) =").
struct ListingGrid {
  int nt = 0;         // time samples
  double dt = 0;      // time step as printed (four decimals)
  int nom = 0;        // frequencies
  double dom = 0;     // angular-frequency step as printed (seven decimals)
  std::string place;  // "name:line" of the time-step line, for messages
};

// Reads the two lines; nullopt when the listing has neither (a run that stopped before them).
// Throws WaveError "name:line: ..." for a line that is there but cannot be read, for only one of
// the two lines, and for lines repeated (two runs appended to one listing).
std::optional<ListingGrid> read_listing_grid(std::istream& in, const std::string& name);

struct TimeStep {
  double dt = 0;  // s
  bool from_listing = false;
  std::string description;  // how it was found, for the outputs' headers
};

// The shortest decimal number (fewest significant digits) in [lo, hi], 0 < lo <= hi.
double shortest_decimal(double lo, double hi);

// The time step of the result file r, with the listing's grid when there is one. Throws
// WaveError when the listing does not belong to the result file (another number of frequencies,
// or printed steps that no single time step explains).
TimeStep exact_time_step(const ResultSpectra& r, const std::optional<ListingGrid>& listing);

}  // namespace duvore::wave
