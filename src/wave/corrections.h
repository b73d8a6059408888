// Corrections applied to the full-space spectra before they are looked at: the free-surface
// factor, a site amplification table, the kappa decay and a Butterworth band-pass. Each is a
// real, zero-phase gain per frequency, the same for the three components.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace duvore::wave {

// The free-surface factor: a plane wave at normal incidence on the free surface of a
// half-space doubles there (the incident and reflected waves add), so the full-space motion of
// a point at the surface is multiplied by 2 on every component. An approximation: for oblique
// P and SV incidence the true factor differs by component and angle (Aki and Richards, 2002,
// sec. 5.2).
inline constexpr double free_surface_factor = 2.0;

// The line in every table, and the warning, where motion without the free-surface factor is
// compared with the ground-motion models or handed to hazard tools: both mean motion at the
// ground surface.
inline constexpr const char* full_space_note =
    "WITHOUT the free-surface factor: motion inside a full space, about half the motion at the "
    "ground surface that ground-motion models and hazard tools mean (--free-surface doubles it)";

// Gain of the high-pass Butterworth filter of order 4 with corner fc (Hz): |H(f)| =
// 1 / sqrt(1 + (fc/f)^8), f > 0, applied as a real gain, i.e. with zero phase. Its value at
// the corner is 1/sqrt(2) (-3 dB), as for the causal filter; filtering forward and backward in
// time would square it instead.
double butterworth_highpass_gain(double f, double fc);

// Gain of the low-pass Butterworth filter of order 4 with corner fc (Hz): |H(f)| =
// 1 / sqrt(1 + (f/fc)^8), f >= 0, zero phase as above.
double butterworth_lowpass_gain(double f, double fc);

// A site amplification table: frequencies (Hz, positive, strictly increasing) and factors
// (positive). Between rows the factor is interpolated linearly in log(factor) against
// log(frequency); below the first and above the last frequency the end factors hold.
class SiteTable {
 public:
  SiteTable(std::vector<double> frequency, std::vector<double> factor);
  double factor(double f) const;
  std::size_t rows() const { return frequency_.size(); }

 private:
  std::vector<double> frequency_, factor_;
};

// Reads a site table: one row per line, the frequency in Hz and the amplification factor,
// separated by a comma, a semicolon, blanks or tabs. Empty lines and lines beginning with '#'
// are skipped. Throws WaveError "name:line: ..." for anything else, for non-positive or
// non-increasing frequencies, non-positive factors and a table without rows.
SiteTable read_site_table(std::istream& in, const std::string& name);
SiteTable read_site_table(const std::string& path);

// The site table that --site names: one of the shipped generic tables (site_tables.h) by its
// name, otherwise a file. `vs30` is set to the generic profile's Vs30 for a shipped table.
SiteTable site_table(const std::string& name_or_path, std::optional<double>& vs30);

// Gain of the high-frequency decay exp(-pi kappa f) (Anderson and Hough, 1984), kappa in s,
// f in Hz (>= 0).
double kappa_gain(double f, double kappa);

struct Corrections {
  bool free_surface = false;
  std::optional<SiteTable> site;
  std::string site_name;           // the file or shipped table it came from, for the headers
  std::optional<double> kappa;     // s
  std::optional<double> highpass;  // corner, Hz
  std::optional<double> lowpass;   // corner, Hz
};

// The product of the gains of `c` at frequency f (Hz, > 0).
double correction_gain(const Corrections& c, double f);

// The corrections in words, for the headers of outputs and the notes of plots.
std::string describe_corrections(const Corrections& c);

}  // namespace duvore::wave
