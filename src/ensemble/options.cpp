#include "ensemble/options.h"

#include <filesystem>
#include <stdexcept>

#include "ensemble/geography.h"
#include "fmtio/failure.h"
#include "wave/response.h"

namespace duvore::ensemble {

namespace {

GridSpec parse_grid(const std::string& text) {
  std::vector<double> v;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    v.push_back(wave::parse_number("--grid", text.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (v.size() != 6)
    throw usage_error("--grid: expected XMIN,XMAX,DX,YMIN,YMAX,DY, found \"" + text + "\"");
  const GridSpec g{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (!(g.dx > 0) || !(g.dy > 0)) throw usage_error("--grid: the steps DX and DY must be positive");
  if (g.xmax < g.xmin || g.ymax < g.ymin)
    throw usage_error("--grid: XMAX must not be below XMIN, nor YMAX below YMIN");
  return g;
}

// What was given on the command line beyond the options' values, for the checks between them.
struct Given {
  bool input = false;
  bool stress_sigma = false;
  bool waveform_motions = false;
};

// The options of the sites and the realizations.
void add_site_and_realization_options(wave::CommandLine& cl, Options& o, Given& given) {
  cl.heading("Sites (default: the observation points of the input file):");
  cl.value("--sites", "FILE",
           "a CSV file with the header name,x,y,z or name,x,y,z,vs30 and one\n"
           "site per line (m, the input file's coordinates, z positive down;\n"
           "vs30 in m/s, recorded with the site)",
           [&o](const std::string& v) {
             if (v.empty()) throw usage_error("--sites: empty file name");
             o.sites_file = v;
           });
  cl.value("--grid", "XMIN,XMAX,DX,YMIN,YMAX,DY", "a grid of sites at z = 0 (m), for a map",
           [&o](const std::string& v) { o.grid = parse_grid(v); });
  cl.value("--grid-lonlat", "LONMIN,LONMAX,DLON,LATMIN,LATMAX,DLAT",
           "the same in degrees (with --origin)",
           [&o](const std::string& v) { o.grid_lonlat = parse_grid_lonlat(v); });
  cl.value("--origin", "LON,LAT",
           "the input file's x = y = 0 on the WGS84 ellipsoid (x north,\n"
           "y east; transverse Mercator about LON, sites within 300 km):\n"
           "lon and lat in the site tables and sites.geojson, maps in\n"
           "degrees, sitemesh.csv as the OpenQuake engine reads it; --sites\n"
           "then also takes the header name,lon,lat[,depth][,vs30]\n"
           "(decimal degrees, WGS84; depth in m, positive down)",
           [&o](const std::string& v) {
             try {
               o.origin = geo::parse_origin(v);
               const geo::Frame frame(*o.origin);
             } catch (const geo::GeoError& e) {
               throw usage_error(e.what());
             }
           });
  cl.heading("Realizations:");
  cl.value("--realizations", "N", "how many (default 1)", [&o](const std::string& v) {
    o.realizations = wave::parse_count("--realizations", v, 1);
  });
  cl.value("--first", "R",
           "the first one (default 0); realization 0 uses the input file's\n"
           "seeds, realization r both streams skipped ahead by r draw budgets",
           [&o](const std::string& v) { o.first = wave::parse_count("--first", v, 0); });
  cl.value("--vary", "LIST",
           "vary the rupture from one realization to the next: all, or a\n"
           "comma-separated choice of hypocentre (uniform in the central 60 %\n"
           "of the length and 20-80 % of the width), slip (a von Karman random\n"
           "field of Mai and Beroza, 2002, about the input's slips, the moment\n"
           "kept) and stress (one log-normal factor of every stress drop);\n"
           "default: only the random phases and rupture times vary",
           [&o](const std::string& v) {
             try {
               o.vary = variation::parse_choice(v);
             } catch (const std::invalid_argument& e) {
               throw usage_error(std::string("--vary: ") + e.what());
             }
           });
  cl.value("--stress-sigma", "S", "sigma of ln of the stress-drop factor (default 0.52)",
           [&o, &given](const std::string& v) {
             o.stress_sigma_ln = wave::parse_number("--stress-sigma", v);
             if (!(o.stress_sigma_ln >= 0 && o.stress_sigma_ln <= 5))
               throw usage_error("--stress-sigma: expected a sigma of ln from 0 to 5, found " + v);
             given.stress_sigma = true;
           });
  cl.flag("--write-inputs",
          "write each realization as an input file of duvore2013,\n"
          "DIR/inputs/realization-NNNNN.csv, with the first 51 sites",
          [&o] { o.write_inputs = true; });
}

// The program's command line: its own options and the corrections group, in the order of
// --help. A new option: one entry in the group it belongs to (and its field in Options).
wave::CommandLine command_line(Options& o, Given& given) {
  wave::CommandLine cl;
  add_site_and_realization_options(cl, o, given);
  cl.heading("Corrections and choices, as in duvore-wave:");
  wave::add_correction_options(cl, o, "the tables", "");
  cl.flag("--gmpe",
          "compare with ground-motion models as duvore-wave --gmpe does:\n"
          "gmpe-residuals.csv (per site, geometric mean over the\n"
          "realizations), gmpe-bias.png (over sites and realizations),\n"
          "gmpe-distance.png, and gmpe-sigma.csv and gmpe-sigma.png (the\n"
          "residuals split into tau between and phi within realizations)",
          [&o] { o.gmpe = true; });
  cl.value("--vs30", "V",
           "Vs30 (m/s) for the models at sites without their own (default: the\n"
           "shipped site table's, or 760)",
           [&o](const std::string& v) {
             const double x = wave::parse_number("--vs30", v);
             if (!(x > 0)) throw usage_error("--vs30: expected a velocity > 0 m/s, found " + v);
             o.vs30 = x;
           });
  cl.flag("--fit-kappa",
          "with --gmpe: find the kappa0 (0 to 0.1 s, steps of 0.005 s) whose\n"
          "exp(-pi kappa0 f), applied to the simulated spectra in place of any\n"
          "kappa given, brings PGA and PSA up to 1 s closest to the models\n"
          "(least mean squared bias): gmpe-kappa.csv (bias before and after),\n"
          "gmpe-kappa-search.csv and the bias plot; costs about four times the\n"
          "measures of every site",
          [&o] { o.fit_kappa = true; });
  cl.heading("Hand-off files:");
  cl.value("--gmf-imts", "LIST",
           "the columns of gmf-data.csv, in this order (default\n"
           "PGA,SA(0.3),SA(1.0)): PGA and SA(T) in g, PGV in cm/s, RotD50; T one\n"
           "of the tool's periods, e.g. 0.1 0.2 0.3 0.5 0.6 0.75 1.0 1.5 2.0 3.0\n"
           "4.0 5.0. Give exactly the IMTs of the loss model: the OpenQuake\n"
           "engine (3.18 measured; 3.21 no longer) pairs them with the file's\n"
           "by position after sorting both by period, not by name",
           [&o](const std::string& v) {
             o.gmf_imts = parse_gmf_imts(v, wave::standard_periods());
             o.gmf_imts_given = true;
           });
  cl.value("--waveforms", "FILE.h5",
           "the corrected time histories (x, y, z, float32; acceleration in\n"
           "m/s2 unless --waveform-motions says otherwise) of every realization\n"
           "and site in one HDF5 file, with the site table, dt, units,\n"
           "corrections and the run's description",
           [&o](const std::string& v) {
             if (v.empty()) throw usage_error("--waveforms: empty file name");
             o.waveforms = v;
           });
  cl.value("--waveform-motions", "LIST",
           "the time histories of --waveforms: a choice of acc, vel (m/s) and\n"
           "disp (m), as duvore-wave makes them (default acc)",
           [&o, &given](const std::string& v) {
             o.waveform_motions = parse_waveform_motions(v);
             given.waveform_motions = true;
           });
  cl.heading("Work and outputs:");
  cl.value("--block", "N", "sites per task (default 64); the outputs do not depend on it",
           [&o](const std::string& v) { o.block = wave::parse_count("--block", v, 1); });
  cl.value("-o", "DIR", "output folder (default: the folder \"ensemble\" beside the input)",
           [&o](const std::string& v) {
             if (v.empty()) throw usage_error("-o: empty folder name");
             o.out_dir = v;
           });
  cl.flag("--start-over", "discard what an earlier, different run left in DIR",
          [&o] { o.start_over = true; });
  cl.flag("-h, --help", "this text", [&o] { o.help = true; });
  cl.operands([&o, &given](const std::string& a) {
    if (given.input) throw usage_error("more than one input file: " + o.input_file + ", " + a);
    o.input_file = a;
    given.input = true;
  });
  return cl;
}

}  // namespace

namespace {

const char* const usage_head =
    "usage: duvore-ensemble [options] INPUT_FILE\n"
    "\n"
    "Simulates many random realizations of the scenario in INPUT_FILE (a duvore2013 input\n"
    "file) at any number of sites and writes their intensity measures, statistics over the\n"
    "realizations, the ground-motion tables of hazard and loss tools and maps. Runs on all\n"
    "cores (OMP_NUM_THREADS) or, started by mpirun, over many processes.\n"
    "\n";

const char* const usage_tail =
    "\n"
    "Outputs in DIR: sites.csv, ruptures.csv, intensity-measures.csv, statistics.csv,\n"
    "sitemesh.csv, gmf-data.csv, map-PGA.png, map-PSA-1.0s.png (with --gmpe\n"
    "gmpe-residuals.csv, gmpe-bias.png, gmpe-distance.png, gmpe-sigma.csv and gmpe-sigma.png,\n"
    "with --fit-kappa gmpe-kappa.csv and gmpe-kappa-search.csv; with --write-inputs the folder\n"
    "inputs), run.json. Without --free-surface the motion is that of a full space, about half\n"
    "that at the ground surface: the program warns and the tables say so. Finished tasks are\n"
    "kept under DIR/parts until the outputs are written, so the same command after an\n"
    "interruption does only what is missing.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line, a stop of the simulation or a refused output\n"
    "folder, 2 input file, sites file or site table unreadable or malformed, 3 an output that\n"
    "cannot be written or a failed task.\n";

}  // namespace

std::string usage_text() {
  Options o;
  Given given;
  return usage_head + command_line(o, given).help() + usage_tail;
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  Given given;
  command_line(o, given).parse(args);
  if (o.help) return o;
  if (!given.input || o.input_file.empty()) throw usage_error("no input file given");
  if (!o.sites_file.empty() && o.grid) throw usage_error("--sites and --grid exclude each other");
  if (o.grid_lonlat && (o.grid || !o.sites_file.empty()))
    throw usage_error("--grid-lonlat excludes --sites and --grid");
  if (o.grid_lonlat && !o.origin)
    throw usage_error(
        "--grid-lonlat needs --origin LON,LAT, the point of the input file's x = y = 0");
  wave::check_correction_options(o);
  if (o.vs30 && !o.gmpe) throw usage_error("--vs30 is for --gmpe");
  if (given.stress_sigma && !o.vary.stress)
    throw usage_error("--stress-sigma is for --vary with stress (or all)");
  if (o.fit_kappa && !o.gmpe) throw usage_error("--fit-kappa is for --gmpe");
  if (given.waveform_motions && o.waveforms.empty())
    throw usage_error("--waveform-motions is for --waveforms");
  if (o.block == 0) o.block = default_block;
  if (o.gmf_imts.empty()) o.gmf_imts = parse_gmf_imts(default_gmf_imts, wave::standard_periods());
  return o;
}

std::string output_folder(const Options& options) {
  if (!options.out_dir.empty()) return options.out_dir;
  return (std::filesystem::path(options.input_file).parent_path() / "ensemble").string();
}

}  // namespace duvore::ensemble
