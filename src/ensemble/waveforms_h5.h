// --waveforms FILE.h5: the corrected acceleration (and, with --waveform-motions, velocity and
// displacement) of every realization and site in one HDF5 file, written by rank 0 from the
// committed tasks in a fixed order (realizations, then sites).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ensemble/sites.h"
#include "ensemble/waveform_motions.h"
#include "geo/frame.h"

namespace duvore::ensemble {

// What the file describes besides the records.
struct WaveformInfo {
  int first = 0, realizations = 1;       // realizations first ... first + realizations - 1
  int samples = 0;                       // per component
  double dt = 0;                         // s
  std::string corrections;               // as the tables' headers give them
  std::vector<std::string> description;  // the tables' header lines
  const std::vector<Site>* sites = nullptr;
  const std::vector<geo::LonLat>* lonlat = nullptr;  // empty without --origin
  std::string origin;                                // "LON,LAT", empty without --origin
  WaveformMotions motions;                           // the datasets written
};

// The layout (h5py: f["acceleration"][r, s, c, :] is realization first + r, site s, component
// c = x (north), y (east), z (down), in m/s2):
//   /acceleration  float32 (R, N, 3, nt), chunks (1, 1, 3, nt) (one site of one realization),
//                  shuffle + deflate level 4; attributes units, components, dt
//   /velocity, /displacement  the same in m/s and m, when chosen (/acceleration then only when
//                  chosen too)
//   /realization   float64 (R): first ... first + R - 1
//   /sites/name    fixed-length strings (N); /sites/x, y, z (m, float64); /sites/lon, lat (deg)
//   root attributes: program, dt (s), samples, units, corrections, description, origin, motions
// Bytes do not depend on threads, processes or blocks: one writer, a fixed order of calls, fixed
// chunks, no object timestamps (H5Pset_obj_track_times false) and the file format pinned to
// the 1.8 format (H5Pset_libver_bounds). The file is written under FILE.tmp and renamed into
// place when complete, so a stop leaves the earlier file or the complete new one.
class WaveformFile {
 public:
  // Throws Failure (failed) when the file cannot be created.
  WaveformFile(const std::filesystem::path& path, const WaveformInfo& info);
  ~WaveformFile();
  WaveformFile(const WaveformFile&) = delete;
  WaveformFile& operator=(const WaveformFile&) = delete;
  // The records of realization first + r at site s: of each motion chosen in turn
  // (acceleration, velocity, displacement), the three components, values[c * samples + j].
  void write(int r, std::int64_t site, const double* values);
  // Closes the file and renames it into place. Throws Failure (failed).
  void commit();

 private:
  struct Handles;
  std::unique_ptr<Handles> h_;
  std::filesystem::path path_, temporary_;
  int samples_ = 0;
  std::vector<float> buffer_;  // one motion's three components
};

}  // namespace duvore::ensemble
