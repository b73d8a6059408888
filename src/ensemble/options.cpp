#include "ensemble/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "ensemble/errors.h"
#include "ensemble/geography.h"
#include "wave/response.h"

namespace duvore::ensemble {

const char* const usage_text =
    "usage: duvore-ensemble [options] INPUT_FILE\n"
    "\n"
    "Simulates many random realizations of the scenario in INPUT_FILE (a duvore2013 input\n"
    "file) at any number of sites and writes their intensity measures, statistics over the\n"
    "realizations, the ground-motion tables of hazard and loss tools and maps. Runs on all\n"
    "cores (OMP_NUM_THREADS) or, started by mpirun, over many processes.\n"
    "\n"
    "Sites (default: the observation points of the input file):\n"
    "  --sites FILE        a CSV file with the header name,x,y,z or name,x,y,z,vs30 and one\n"
    "                      site per line (m, the input file's coordinates, z positive down;\n"
    "                      vs30 in m/s, recorded with the site)\n"
    "  --sites FILE        or, with --origin, the header name,lon,lat[,depth][,vs30]\n"
    "                      (decimal degrees, WGS84; depth in m, positive down)\n"
    "  --grid XMIN,XMAX,DX,YMIN,YMAX,DY   a grid of sites at z = 0 (m), for a map\n"
    "  --grid-lonlat LONMIN,LONMAX,DLON,LATMIN,LATMAX,DLAT   the same in degrees (--origin)\n"
    "  --origin LON,LAT    the input file's x = y = 0 on the WGS84 ellipsoid (x north,\n"
    "                      y east; transverse Mercator about LON, sites within 300 km):\n"
    "                      lon and lat in the site tables and sites.geojson, maps in\n"
    "                      degrees, sitemesh.csv as the OpenQuake engine reads it\n"
    "Realizations:\n"
    "  --realizations N    how many (default 1)\n"
    "  --first R           the first one (default 0); realization 0 uses the input file's\n"
    "                      seeds, realization r both streams skipped ahead by r draw budgets\n"
    "  --vary LIST         vary the rupture from one realization to the next: all, or a\n"
    "                      comma-separated choice of hypocentre (uniform in the central 60 %\n"
    "                      of the length and 20-80 % of the width), slip (a von Karman random\n"
    "                      field of Mai and Beroza, 2002, about the input's slips, the moment\n"
    "                      kept) and stress (one log-normal factor of every stress drop);\n"
    "                      default: only the random phases and rupture times vary\n"
    "  --stress-sigma S    sigma of ln of the stress-drop factor (default 0.52)\n"
    "  --write-inputs      write each realization as an input file of duvore2013,\n"
    "                      DIR/inputs/realization-NNNNN.csv, with the first 51 sites\n"
    "Corrections and choices, as in duvore-wave:\n"
    "  --free-surface      multiply all components by 2 (a point at the surface of a\n"
    "                      half-space; off by default: the simulation gives full-space motion)\n"
    "  --site FILE         amplify the spectra by a site table: lines of frequency (Hz) and\n"
    "                      factor, interpolated log-log and held constant beyond the table\n"
    "  --highpass F        Butterworth high-pass, order 4, zero phase, corner F Hz\n"
    "  --lowpass F         Butterworth low-pass, order 4, zero phase, corner F Hz\n"
    "  --damping Z         damping ratio of the response spectra, 0 <= Z < 1 (default 0.05)\n"
    "  --units m|gal|g     units of the tables: m (m/s2, m/s, m; default), gal (cm/s2, cm/s,\n"
    "                      cm) or g (g, cm/s, cm)\n"
    "  --gmpe              compare with ground-motion models as duvore-wave --gmpe does:\n"
    "                      gmpe-residuals.csv (per site, geometric mean over the\n"
    "                      realizations) and gmpe-bias.png (over sites and realizations)\n"
    "  --vs30 V            Vs30 (m/s) for the models at sites without their own (default 760)\n"
    "  --fit-kappa         with --gmpe: find the kappa0 (0 to 0.1 s, steps of 0.005 s) whose\n"
    "                      exp(-pi kappa0 f), applied to the simulated spectra in place of any\n"
    "                      kappa given, brings PGA and PSA up to 1 s closest to the models\n"
    "                      (least mean squared bias): gmpe-kappa.csv (bias before and after),\n"
    "                      gmpe-kappa-search.csv and the bias plot; costs about four times the\n"
    "                      measures of every site\n"
    "Hand-off files:\n"
    "  --gmf-imts LIST     the columns of gmf-data.csv, in this order (default\n"
    "                      PGA,SA(0.3),SA(1.0)): PGA and SA(T) in g, PGV in cm/s, RotD50; T one\n"
    "                      of the tool's periods, e.g. 0.1 0.2 0.3 0.5 0.6 0.75 1.0 1.5 2.0 3.0\n"
    "                      4.0 5.0. Give exactly the IMTs of the loss model: the OpenQuake\n"
    "                      engine pairs them with the file's by position after sorting both\n"
    "                      by period, not by name\n"
    "  --waveforms FILE.h5 the corrected acceleration (x, y, z, m/s2, float32) of every\n"
    "                      realization and site in one HDF5 file, with the site table, dt,\n"
    "                      units, corrections and the run's description\n"
    "Work and outputs:\n"
    "  --block N           sites per task (default 64); the outputs do not depend on it\n"
    "  -o DIR              output folder (default: the folder \"ensemble\" beside the input)\n"
    "  --start-over        discard what an earlier, different run left in DIR\n"
    "  -h, --help          this text\n"
    "\n"
    "Outputs in DIR: sites.csv, ruptures.csv, intensity-measures.csv, statistics.csv,\n"
    "sitemesh.csv, gmf-data.csv, map-PGA.png, map-PSA-1.0s.png (with --gmpe\n"
    "gmpe-residuals.csv and gmpe-bias.png; with --write-inputs the folder inputs), run.json.\n"
    "Finished tasks are kept under DIR/parts until the outputs are written, so the same\n"
    "command after an interruption does only what is missing.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line, a stop of the simulation or a refused output\n"
    "folder, 2 input file, sites file or site table unreadable or malformed, 3 an output that\n"
    "cannot be written or a failed task.\n";

namespace {

double parse_number(const std::string& option, const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw usage_error(option + ": expected a number, found \"" + text + "\"");
  return v;
}

int parse_count(const std::string& option, const std::string& text, int least) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw usage_error(option + ": expected a whole number, found \"" + text + "\"");
  if (v < least)
    throw usage_error(option + ": expected a whole number of at least " + std::to_string(least) +
                      ", found " + text);
  return v;
}

GridSpec parse_grid(const std::string& text) {
  std::vector<double> v;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    v.push_back(parse_number("--grid", text.substr(start, comma - start)));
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

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  bool have_input = false;
  bool stress_sigma_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw usage_error(a + ": missing value");
      return args[++i];
    };
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--sites") {
      o.sites_file = value();
      if (o.sites_file.empty()) throw usage_error("--sites: empty file name");
    } else if (a == "--grid") {
      o.grid = parse_grid(value());
    } else if (a == "--grid-lonlat") {
      o.grid_lonlat = parse_grid_lonlat(value());
    } else if (a == "--origin") {
      try {
        o.origin = geo::parse_origin(value());
        const geo::Frame frame(*o.origin);
      } catch (const geo::GeoError& e) {
        throw usage_error(e.what());
      }
    } else if (a == "--realizations") {
      o.realizations = parse_count(a, value(), 1);
    } else if (a == "--first") {
      o.first = parse_count(a, value(), 0);
    } else if (a == "--free-surface") {
      o.free_surface = true;
    } else if (a == "--site") {
      o.site_file = value();
      if (o.site_file.empty()) throw usage_error("--site: empty file name");
    } else if (a == "--highpass" || a == "--lowpass") {
      const double f = parse_number(a, value());
      if (!(f > 0)) throw usage_error(a + ": the corner frequency must be positive");
      (a == "--highpass" ? o.highpass : o.lowpass) = f;
    } else if (a == "--damping") {
      o.damping = parse_number(a, value());
      if (!(o.damping >= 0 && o.damping < 1))
        throw usage_error("--damping: expected a ratio 0 <= Z < 1, found " + args[i]);
    } else if (a == "--units") {
      const std::string& v = value();
      if (v == "m")
        o.units = wave::Units::m;
      else if (v == "gal")
        o.units = wave::Units::gal;
      else if (v == "g")
        o.units = wave::Units::g;
      else
        throw usage_error("--units: expected m, gal or g, found \"" + v + "\"");
    } else if (a == "--gmpe") {
      o.gmpe = true;
    } else if (a == "--fit-kappa") {
      o.fit_kappa = true;
    } else if (a == "--vs30") {
      const double v = parse_number(a, value());
      if (!(v > 0)) throw usage_error("--vs30: expected a velocity > 0 m/s, found " + args[i]);
      o.vs30 = v;
    } else if (a == "--waveforms") {
      o.waveforms = value();
      if (o.waveforms.empty()) throw usage_error("--waveforms: empty file name");
    } else if (a == "--gmf-imts") {
      o.gmf_imts = parse_gmf_imts(value(), wave::standard_periods());
      o.gmf_imts_given = true;
    } else if (a == "--vary") {
      const std::string& v = value();
      try {
        o.vary = variation::parse_choice(v);
      } catch (const std::invalid_argument& e) {
        throw usage_error(std::string("--vary: ") + e.what());
      }
    } else if (a == "--stress-sigma") {
      o.stress_sigma_ln = parse_number(a, value());
      if (!(o.stress_sigma_ln >= 0 && o.stress_sigma_ln <= 5))
        throw usage_error("--stress-sigma: expected a sigma of ln from 0 to 5, found " + args[i]);
      stress_sigma_given = true;
    } else if (a == "--write-inputs") {
      o.write_inputs = true;
    } else if (a == "--block") {
      o.block = parse_count(a, value(), 1);
    } else if (a == "-o") {
      o.out_dir = value();
      if (o.out_dir.empty()) throw usage_error("-o: empty folder name");
    } else if (a == "--start-over") {
      o.start_over = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw usage_error("unknown option " + a);
    } else if (have_input) {
      throw usage_error("more than one input file: " + o.input_file + ", " + a);
    } else {
      o.input_file = a;
      have_input = true;
    }
  }
  if (o.help) return o;
  if (!have_input || o.input_file.empty()) throw usage_error("no input file given");
  if (!o.sites_file.empty() && o.grid) throw usage_error("--sites and --grid exclude each other");
  if (o.grid_lonlat && (o.grid || !o.sites_file.empty()))
    throw usage_error("--grid-lonlat excludes --sites and --grid");
  if (o.grid_lonlat && !o.origin)
    throw usage_error(
        "--grid-lonlat needs --origin LON,LAT, the point of the input file's x = y = 0");
  if (o.highpass && o.lowpass && !(*o.highpass < *o.lowpass))
    throw usage_error("--highpass must be below --lowpass");
  if (o.vs30 && !o.gmpe) throw usage_error("--vs30 is for --gmpe");
  if (stress_sigma_given && !o.vary.stress)
    throw usage_error("--stress-sigma is for --vary with stress (or all)");
  if (o.fit_kappa && !o.gmpe) throw usage_error("--fit-kappa is for --gmpe");
  if (o.block == 0) o.block = default_block;
  if (o.gmf_imts.empty()) o.gmf_imts = parse_gmf_imts(default_gmf_imts, wave::standard_periods());
  return o;
}

std::string output_folder(const Options& options) {
  if (!options.out_dir.empty()) return options.out_dir;
  return (std::filesystem::path(options.input_file).parent_path() / "ensemble").string();
}

}  // namespace duvore::ensemble
