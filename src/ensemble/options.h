// The command line of duvore-ensemble.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ensemble/gmf_imts.h"
#include "ensemble/waveform_motions.h"
#include "geo/frame.h"
#include "variation/rupture_variation.h"
#include "wave/study_options.h"

namespace duvore::ensemble {

// A rectangular grid of sites at z = 0: x = xmin + i dx for i = 0, 1, ... while x <= xmax
// (with a relative allowance of 1e-9 of the step for rounding), the same for y.
struct GridSpec {
  double xmin = 0, xmax = 0, dx = 0, ymin = 0, ymax = 0, dy = 0;
};

// The options of duvore-ensemble: the corrections group shared with duvore-wave
// (wave/study_options.h: --free-surface, --site, --kappa, --highpass, --lowpass, --damping,
// --units, with the same names, meanings and messages) and the program's own. A new option: a
// field here and one entry in command_line (options.cpp).
// --grid-lonlat: sites at z = 0 on lon = lonmin + i dlon while lon <= lonmax (with the
// allowance of GridSpec), the same for lat.
struct LonLatGridSpec {
  double lonmin = 0, lonmax = 0, dlon = 0, latmin = 0, latmax = 0, dlat = 0;
};

struct Options : wave::CorrectionOptions {
  std::string input_file;
  std::string sites_file;        // --sites; empty: the grid or the input file's points
  std::optional<GridSpec> grid;  // --grid
  int realizations = 1;          // --realizations
  int first = 0;                 // --first
  // --gmpe: compare with the ground-motion models, at Vs30 --vs30 (else the shipped site
  // table's, else 760 m/s) for sites without their own.
  bool gmpe = false;
  std::optional<double> vs30;  // m/s
  bool fit_kappa = false;      // --fit-kappa (with --gmpe)
  // --vary: what of the rupture varies from one realization to the next; --stress-sigma: the
  // sigma of ln of the stress-drop factor; --write-inputs: each realization's input file.
  variation::Choice vary;
  double stress_sigma_ln = variation::default_stress_sigma_ln;
  bool write_inputs = false;
  int block = 0;            // --block, sites per task; 0: the default
  std::string out_dir;      // -o; empty: the folder "ensemble" beside the input file
  bool start_over = false;  // --start-over
  bool help = false;
  // Sites on the Earth and the hand-off files.
  // --grid-lonlat
  std::optional<LonLatGridSpec> grid_lonlat;
  // --origin: the point of the input file's x = y = 0 on the WGS84 ellipsoid; every site then
  // has a longitude and latitude too.
  std::optional<geo::LonLat> origin;
  // --gmf-imts; default_gmf_imts when not given.
  std::vector<GmfImt> gmf_imts;
  bool gmf_imts_given = false;  // recorded in run.json only when given
  // --waveforms: the HDF5 file of the corrected acceleration; empty: none.
  std::string waveforms;
  // --waveform-motions: the time histories it holds.
  WaveformMotions waveform_motions;
};

// Sites per task when --block is not given: small enough that a block's spectra and time
// histories stay a few tens of megabytes at full capacity, large enough that a task's fixed
// costs (one call of the synthesis, one part file) do not matter.
inline constexpr int default_block = 64;

// Parses the arguments after the program name. Throws a usage Failure with a one-line message.
Options parse_options(const std::vector<std::string>& args);

// The output folder: -o DIR, or "ensemble" beside the input file.
std::string output_folder(const Options& options);

// The text of --help.
std::string usage_text();

}  // namespace duvore::ensemble
