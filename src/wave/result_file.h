// Reading the result file grfault.axyz back into complex acceleration spectra.
#pragma once

#include <array>
#include <complex>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/complex.h"

namespace duvore::wave {

// How the imaginary parts of the result file are signed.
enum class SignConvention {
  // Written as the synthesis holds them: a delay T multiplies a spectrum by exp(+i w T),
  // i.e. the file holds the integral of a(t) exp(+i w t) dt ("NOT CHANGED" in the run listing,
  // --sign unchanged).
  plus_iwt,
  // Written conjugated: a delay multiplies by exp(-i w T), the ordinary transform
  // X(w) = integral of a(t) exp(-i w t) dt ("CHANGED" in the run listing, --sign changed).
  minus_iwt,
};

// The contents of one result file. Spectra are acceleration spectra in m/s (acceleration in
// m/s^2 times seconds), stored exactly as read, with the file's sign convention.
struct ResultSpectra {
  double dom = 0;  // angular-frequency step (rad/s); printed with six decimals only
  int iom1 = 1;    // first frequency index in the file
  int nom = 0;     // last frequency index in the file
  int nob = 0;     // number of observation points
  // spectra[iob][k - iom1][c]: point iob (0-based), frequency index k, component c = x, y, z.
  std::vector<std::vector<std::array<cplx, 3>>> spectra;
};

// Reads the value of one E12.5 (or F/E/D) field as the result file writes it: "0.12345E-03",
// "-.12345E+01", the three-digit exponent form "0.10000-101" without the letter. Leading and
// trailing blanks are allowed. Throws WaveError (message without the place) for anything else:
// a blank field (never written, so it means a damaged file), NaN, Infinity, asterisks.
double parse_real_field(std::string_view field);

// The most observation points a result file holds.
inline constexpr int max_points = 51;

// Reads a whole result file. `name` is used in messages only ("name:line: ..."). Throws
// WaveError for a malformed or truncated file, counts out of range (1 to 51 points) and
// trailing non-blank data.
ResultSpectra read_result_file(std::istream& in, const std::string& name);
ResultSpectra read_result_file(const std::string& path);

// Finds the sign line of a run listing: " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"
// or "... ARE NOT CHANGED"; nullopt when it has neither. (A run whose sign flag was neither 0
// nor 1 writes no such line and an unconjugated file, but a listing without the line may as
// well be cut short or belong to something else, so the caller asks for --sign rather than
// guess.) Throws WaveError when the listing holds both lines (two runs appended to one listing).
std::optional<SignConvention> read_listing_sign(std::istream& in, const std::string& name);

}  // namespace duvore::wave
