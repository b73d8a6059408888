// Time histories in the exchange formats other tools read: SAC binary (seismology) and the
// PEER AT2 text format (structural analysis).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace duvore::wave {

// What the SAC header says besides the samples. Undefined header values are SAC's -12345.
struct SacInfo {
  std::string station;             // kstnm, at most 8 characters ("P001")
  std::string component;           // kcmpnm ("X", "Y", "Z")
  double azimuth = 0;              // cmpaz, degrees clockwise from north
  double incidence = 0;            // cmpinc, degrees from vertical up (90 horizontal, 180 down)
  std::string units;               // kuser0: the unit of the samples ("m/s2", "cm/s2", "g")
  bool free_surface = false;       // kuser1 "FREESURF" and user2 = 2, else user2 = 1
  bool site = false;               // kuser2 "SITEAMP"
  std::optional<double> highpass;  // user0, Hz
  std::optional<double> lowpass;   // user1, Hz
  std::optional<double> kappa;     // user3, s
};

// A SAC binary file, header version 6, little-endian: 632 bytes of header (70 floats, 40
// integers, 24 strings), then the samples as 32-bit floats. An evenly sampled time series of
// acceleration (iftype ITIME, idep IACC) beginning at b = 0 with step delta = dt (s).
std::string sac_file(std::span<const double> samples, double dt, const SacInfo& info);

// A PEER AT2 file: four header lines (the database line, `description`, the units line
// "ACCELERATION TIME SERIES IN UNITS OF G" and "NPTS=  n, DT=  dt SEC"), then the samples in g,
// five per line, E15.7. `description` must be one line; it is cut to 200 characters.
std::string at2_file(std::span<const double> samples_in_g, double dt,
                     const std::string& description);

}  // namespace duvore::wave
