// The outputs of an ensemble, written by rank 0 once every task has been committed: tables
// assembled from the part files in a fixed order (realizations, then sites), so that their
// bytes do not depend on how the tasks were computed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/gmpe_comparison.h"
#include "ensemble/measures.h"
#include "ensemble/options.h"
#include "ensemble/plan.h"
#include "ensemble/simulation_link.h"
#include "ensemble/sites.h"
#include "ensemble/waveforms_h5.h"
#include "geo/frame.h"
#include "gmpe/geometry.h"

namespace duvore::ensemble {

// The final files, in the order they are written; run.json, written last, marks a complete run.
inline const char* const output_names[] = {
    "sites.csv",    "ruptures.csv", "intensity-measures.csv", "statistics.csv", "sitemesh.csv",
    "gmf-data.csv", "map-PGA.png",  "map-PSA-1.0s.png",       "run.json"};
// The folder of --write-inputs, and the name of realization r's input file in it.
inline const char* const inputs_folder = "inputs";
std::string input_file_name(int realization);
// The outputs of --gmpe, written before run.json.
inline const char* const gmpe_output_names[] = {
    "gmpe-residuals.csv", "gmpe-bias.png", "gmpe-distance.png", "gmpe-sigma.csv", "gmpe-sigma.png"};
// The outputs of --fit-kappa, written with those of --gmpe.
inline const char* const kappa_output_names[] = {"gmpe-kappa.csv", "gmpe-kappa-search.csv"};
// The output of --origin, written with statistics.csv.
inline const char* const geo_output_names[] = {"sites.geojson"};

// Writes `text` to `path` whole or not at all (through fmtio::OutputFile). Throws Failure
// (failed) naming the file.
void write_text(const std::filesystem::path& path, const std::string& text);

// A number as the tables write it (seven significant digits, as duvore-wave's tables), and a
// coordinate in the shortest form that reads back to the same double.
void append_number(std::string& out, double v);
void append_shortest(std::string& out, double v);

// sites.csv: id, name, coordinates (lon and lat first where `lonlat` holds the sites'), vs30 and
// the distances to the fault.
std::string sites_csv(const std::vector<Site>& sites, const gmpe::FaultPlane& plane,
                      const std::vector<geo::LonLat>& lonlat = {});

// ruptures.csv: per realization (first, first + 1, ...) its hypocentre, Mw, stress factor,
// slip statistics and the states of its two random streams, after the `header` lines.
std::string ruptures_csv(const std::vector<std::string>& header, int first,
                         const std::vector<RuptureRow>& rows, const std::vector<Seeds>& seeds);

// sitemesh.csv. With the sites' longitude and latitude (--origin), as the OpenQuake engine reads a
// site mesh: site_id, lon, lat to five decimals, then custom_site_id (the name) where every name
// has at most 8 characters and vs30 where every site has one. Without them: site id, x, y (m)
// and the name as custom_site_id.
std::string sitemesh_csv(const std::vector<Site>& sites,
                         const std::vector<geo::LonLat>& lonlat = {});

// Everything the tables are assembled from.
struct Assembly {
  std::filesystem::path dir;        // the output folder
  std::filesystem::path parts_dir;  // the committed tasks
  std::uint64_t run_key = 0;        // of the run, in its part files
  const std::vector<Site>* sites = nullptr;
  const Plan* plan = nullptr;
  const Measurer* measurer = nullptr;
  wave::UnitScale scale{};
  std::vector<GmfImt> gmf_imts;  // the columns of gmf-data.csv
  // With --origin, the longitude and latitude of every site: sites.geojson is written too.
  const std::vector<geo::LonLat>* lonlat = nullptr;
  // With --waveforms, the file the records go to, realization by realization.
  WaveformFile* waveforms = nullptr;
  std::vector<std::string> header;  // comment lines of the two large tables
  GmpeComparison* gmpe = nullptr;   // given every site's realizations, with --gmpe
};

// What the maps show: per site the median over the realizations of PGA (RotD50) and of PSA
// (RotD50) at 1 s, in the units of the tables.
struct Medians {
  std::vector<double> pga, psa_1s;
};

// Writes intensity-measures.csv and gmf-data.csv (realization by realization, reading one part
// file at a time) and statistics.csv (block of sites by block, reading the block's part of
// every realization) with, given the sites' longitudes and latitudes, sites.geojson (RFC 7946:
// a FeatureCollection of one Point per site, [lon, lat], with the site's id, name, vs30 and per
// measure of statistics.csv its median "<measure> median" and "<measure> sigma_ln", null where
// a value is 0), and returns the medians of the maps. Throws Failure (failed) for a part
// file that is missing or damaged and for an output that cannot be written.
Medians write_tables(const Assembly& a);

// The description of a run in run.json: what was run and how to reproduce it, and nothing that
// depends on how it was run (the folder, the block size, the processes), so that the text also
// identifies a run that an output folder belongs to.
struct RunInfo {
  std::string version;
  std::string revision;  // of the sources of this build (build_identity.h)
  std::string input_name, input_digest;
  std::string sites_from;  // "input file", "--sites", "--grid"
  std::string sites_name, sites_digest;
  std::optional<GridSpec> grid;
  std::optional<LonLatGridSpec> grid_lonlat;
  std::optional<geo::LonLat> origin;
  std::int64_t site_count = 0;
  const Options* options = nullptr;
  std::string site_table_name, site_table_digest;
  const ScenarioFacts* facts = nullptr;
};
std::string run_json(const RunInfo& info);

}  // namespace duvore::ensemble
