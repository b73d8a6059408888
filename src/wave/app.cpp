#include "wave/app.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/simulation.h"
#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "fmtio/printable.h"
#include "fmtio/stop.h"
#include "gmpe/model.h"
#include "wave/comparison.h"
#include "wave/corrections.h"
#include "wave/exchange.h"
#include "wave/intensity.h"
#include "wave/plot.h"
#include "wave/report.h"
#include "wave/response.h"
#include "wave/time_step.h"

namespace duvore::wave {
namespace fs = std::filesystem;

const char* const usage_text =
    "usage: duvore-wave [options] [RESULT_FILE]\n"
    "\n"
    "Turns the acceleration spectra of a duvore2013 result file (default grfault.axyz in the\n"
    "current folder; 1 to 51 observation points, any number of frequencies) into time\n"
    "histories, intensity measures, response spectra, SAC and PEER AT2 files and PNG plots.\n"
    "\n"
    "  --sign changed|unchanged  how the imaginary parts of the file are signed: as the run\n"
    "                      listing says \"SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\" or\n"
    "                      \"... NOT CHANGED\". Default: read from the run listing fort.10 beside\n"
    "                      the result file; without the option or that line the tool stops.\n"
    "  -o DIR              output folder (default: the folder \"wave\" beside the result file)\n"
    "  --free-surface      multiply all components by 2, for a point at the surface of a\n"
    "                      half-space (off by default: the file holds full-space motion)\n"
    "  --site FILE|NAME    amplify the spectra by a site table: a file of lines of frequency (Hz)\n"
    "                      and factor, separated by a comma or blanks, '#' lines skipped, or a\n"
    "                      shipped generic table: generic-rock-760 (Boore, 2016; Vs30 760 m/s)\n"
    "                      or bj97-generic-rock (Boore and Joyner, 1997; Vs30 620 m/s). Factors\n"
    "                      are interpolated log-log and held constant beyond the table\n"
    "  --kappa K           multiply the spectra by exp(-pi K f), K in s (warns when the input's\n"
    "                      fmax filters also cut the record's band: the loss counts twice)\n"
    "  --highpass F        Butterworth high-pass, order 4, zero phase, corner F Hz (default none)\n"
    "  --lowpass F         Butterworth low-pass, order 4, zero phase, corner F Hz (default none)\n"
    "  --units m|gal|g     units of the outputs: m (m/s2, m/s, m; default), gal (cm/s2, cm/s,\n"
    "                      cm) or g (g, cm/s, cm). PEER AT2 files are always in g.\n"
    "  --damping Z         damping ratio of the response spectra, 0 <= Z < 1 (default 0.05)\n"
    "  --gmpe              compare with ground-motion models (Boore et al., 2014; Si and\n"
    "                      Midorikawa, 1999): gmpe-residuals.csv, gmpe-bias.png,\n"
    "                      gmpe-distance.png. The fault and the points come from the input file\n"
    "  --vs30 V            Vs30 (m/s) for the models (default: the shipped site table's, or 760)\n"
    "  --input FILE        the run's input file (default: varnak2x-in.csv beside the result file)\n"
    "  --origin LON,LAT    the input file's x = y = 0 on the WGS84 ellipsoid (x north, y east;\n"
    "                      transverse Mercator about LON, points within 300 km): points.csv\n"
    "                      (x, y, z, lon, lat of every point from the input file), and lon,\n"
    "                      lat in the headers of the point tables and the titles of the plots\n"
    "  -h, --help          this text\n"
    "\n"
    "Outputs, per observation point NNN: point-NNN.csv (time, acceleration, velocity,\n"
    "displacement of x, y, z), point-NNN-x.sac, -y.sac, -z.sac (acceleration), point-NNN-x.AT2,\n"
    "-y.AT2, point-NNN.png; for all points: intensity.csv (PGA, PGV, PGD, RotD50, RotD100, JMA\n"
    "intensity), response-spectra.csv and response-spectra.png (5 %-damped PSA at 71 periods\n"
    "from 0.01 to 10 s: twenty per decade and 0.2, 0.3, 0.5, 0.6, 0.75, 1.5, 2, 3, 4, 5 s). "
    "Velocity and displacement start at rest (the record is tapered and\n"
    "padded before it is filtered and integrated). The time step is the run's, from the listing\n"
    "fort.10, else rounded from the result file. Every output records the sign, the time step\n"
    "and the corrections in its header.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line or an input file the simulation stops on, 2 result\n"
    "file, listing, site table or input file unreadable or malformed, 3 an output that cannot be\n"
    "written.\n";

namespace {

double parse_number(const std::string& option, const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw UsageError(option + ": expected a number, found \"" + text + "\"");
  return v;
}

std::string three_digits(int point) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", point);
  return buf;
}

std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// "lon 137.05, lat 35.05" to six decimals (0.1 m).
std::string lonlat_text(const geo::LonLat& p) {
  return format("lon %.6f", p.lon) + format(", lat %.6f", p.lat);
}

void write_output(const fs::path& path, const std::string& text) {
  try {
    fmtio::OutputFile file(path);
    file.write(text);
    file.commit();
  } catch (const fmtio::IoError& e) {
    throw WriteError(e.what());
  }
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  bool have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + ": missing value");
      return args[++i];
    };
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--sign") {
      const std::string& v = value();
      if (v == "changed")
        o.sign = SignConvention::minus_iwt;
      else if (v == "unchanged")
        o.sign = SignConvention::plus_iwt;
      else
        throw UsageError("--sign: expected changed or unchanged, found \"" + v + "\"");
    } else if (a == "-o") {
      o.out_dir = value();
      if (o.out_dir.empty()) throw UsageError("-o: empty folder name");
    } else if (a == "--free-surface") {
      o.free_surface = true;
    } else if (a == "--site") {
      o.site_file = value();
      if (o.site_file.empty()) throw UsageError("--site: empty file name");
    } else if (a == "--kappa") {
      const double k = parse_number(a, value());
      if (!(k >= 0 && k < 1)) throw UsageError("--kappa: expected 0 <= K < 1 s, found " + args[i]);
      o.kappa = k;
    } else if (a == "--origin") {
      const std::string& v = value();
      try {
        o.origin = geo::parse_origin(v);
        const geo::Frame frame(*o.origin);
      } catch (const geo::GeoError& e) {
        throw UsageError(e.what());
      }
    } else if (a == "--gmpe") {
      o.gmpe = true;
    } else if (a == "--vs30") {
      const double v = parse_number(a, value());
      if (!(v > 0)) throw UsageError("--vs30: expected a velocity > 0 m/s, found " + args[i]);
      o.vs30 = v;
    } else if (a == "--input") {
      o.input_file = value();
      if (o.input_file.empty()) throw UsageError("--input: empty file name");
    } else if (a == "--highpass" || a == "--lowpass") {
      const double f = parse_number(a, value());
      if (!(f > 0)) throw UsageError(a + ": the corner frequency must be positive");
      (a == "--highpass" ? o.highpass : o.lowpass) = f;
    } else if (a == "--units") {
      const std::string& v = value();
      if (v == "m")
        o.units = Units::m;
      else if (v == "gal")
        o.units = Units::gal;
      else if (v == "g")
        o.units = Units::g;
      else
        throw UsageError("--units: expected m, gal or g, found \"" + v + "\"");
    } else if (a == "--damping") {
      o.damping = parse_number(a, value());
      if (!(o.damping >= 0 && o.damping < 1))
        throw UsageError("--damping: expected a ratio 0 <= Z < 1, found " + args[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (have_file) {
      throw UsageError("more than one result file: " + o.result_file + ", " + a);
    } else {
      o.result_file = a;
      have_file = true;
    }
  }
  if (o.highpass && o.lowpass && !(*o.highpass < *o.lowpass))
    throw UsageError("--highpass must be below --lowpass");
  if (o.vs30 && !o.gmpe) throw UsageError("--vs30 is for --gmpe");
  return o;
}

std::string output_folder(const Options& options) {
  if (!options.out_dir.empty()) return options.out_dir;
  return (fs::path(options.result_file).parent_path() / "wave").string();
}

std::string input_path(const Options& options) {
  if (!options.input_file.empty()) return options.input_file;
  return (fs::path(options.result_file).parent_path() / "varnak2x-in.csv").string();
}

namespace {

// The whole file, or nullopt when it cannot be opened.
std::optional<std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scenario, read as the program reads it; its errors and stops become the tool's.
Scenario read_input(const std::string& path, std::ostream& warnings) {
  try {
    return read_scenario(path, warnings);
  } catch (const fmtio::IoError& e) {
    throw WaveError(e.what());
  } catch (const fmtio::RunStop& e) {
    std::string message = e.what();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    throw InputStop(path + ": the simulation stops on this input file:" +
                    (message.empty() ? std::string() : "\n" + message));
  }
}

// Whether velocity and displacement are at rest at the start of the record: within 5 % of
// their peaks on every component.
bool starts_at_rest(const Motion& m) {
  for (int c = 0; c < 3; ++c)
    for (const std::vector<double>* q : {&m.vel[c], &m.disp[c]})
      if (!q->empty() && std::abs(q->front()) > 0.05 * peak(*q)) return false;
  return true;
}

// Footwall points on the perpendicular to the strike through the middle of the top edge's
// trace, at the surface, from 0.1 to 300 km: the sites of the distance plot's model curves.
std::vector<gmpe::Point> distance_profile(const gmpe::FaultPlane& f) {
  const double cs = std::cos(f.strike), ss = std::sin(f.strike);
  const double span = f.width * std::cos(f.dip);
  // The middle of the top edge's trace, and the horizontal up-dip direction (the footwall).
  const double x0 = f.x + 0.5 * f.length * cs + span * ss,
               y0 = f.y + 0.5 * f.length * ss - span * cs;
  std::vector<gmpe::Point> points;
  for (int i = 0; i <= 70; ++i) {
    const double r = 100 * std::pow(10.0, i / 20.0);  // m
    points.push_back({x0 + r * ss, y0 - r * cs, 0});
  }
  return points;
}

// The comparison with the ground-motion models: table, bias plot, distance plot, console lines.
void compare_with_models(const Options& options, const GmpeScenario& gs, double vs30,
                         const std::string& vs30_source, const std::vector<PointMeasures>& measures,
                         const std::vector<std::string>& header, const std::string& notes,
                         const UnitScale& scale, const fs::path& dir, std::ostream& out) {
  const Models models = gmpe::comparison_models();
  const std::vector<ComparisonRow> rows = compare(gs, vs30, measures, models);
  const gmpe::Earthquake& eq = gs.earthquake;
  std::vector<std::string> h = header;
  char line[400];
  std::snprintf(line, sizeof line,
                "ground-motion models for %s: Mw %.3f (whole fault, as the program computes it), "
                "mean rake %.1f deg (%s), dip %.1f deg, Ztor %.3f km, width %.3f km, depth of the "
                "fault centre %.3f km; Vs30 %g m/s (%s)",
                input_path(options).c_str(), eq.mw, gs.rake, gmpe::mechanism_name(eq.mechanism),
                eq.dip, eq.ztor, eq.width, eq.depth, vs30, vs30_source.c_str());
  h.emplace_back(line);
  for (const auto& m : models)
    h.push_back(m->name() + ": " + m->reference() + "; component " +
                gmpe::component_name(m->component()));
  h.emplace_back(
      "distances from the whole fault plane of the input; residual = ln(simulated / "
      "median), sigma the model's total standard deviation of ln");
  std::string text;
  append_comparison_csv(text, h, rows, models, scale);
  write_output(dir / "gmpe-residuals.csv", text);

  const std::vector<BiasCurve> curves = bias_curves(
      rows, models, measures.empty() ? std::vector<double>{} : measures.front().periods);
  char title[200];
  std::snprintf(title, sizeof title,
                "simulated against ground-motion models: Mw %.2f %s, Vs30 %g m/s, %zu point(s)",
                eq.mw, gmpe::mechanism_name(eq.mechanism), vs30, measures.size());
  plot_gmpe_bias((dir / "gmpe-bias.png").string(), curves, title, notes);

  // PGA and PSA(1 s) against rupture distance.
  std::vector<DistancePanel> panels(2);
  const gmpe::Measure panel_measure[2] = {{gmpe::Quantity::pga, 0}, {gmpe::Quantity::psa, 1.0}};
  panels[0].title = "PGA";
  panels[1].title = "PSA(1 s)";
  std::vector<gmpe::Distances> profile;
  for (const gmpe::Point& p : distance_profile(gs.plane))
    profile.push_back(gmpe::distances(gs.plane, p));
  std::sort(profile.begin(), profile.end(),
            [](const gmpe::Distances& a, const gmpe::Distances& b) { return a.rrup < b.rrup; });
  for (int p = 0; p < 2; ++p) {
    DistancePanel& d = panels[p];
    d.unit = scale.acc_name;
    const gmpe::Measure& m = panel_measure[p];
    for (std::size_t i = 0; i < measures.size() && i < gs.points.size(); ++i) {
      d.rrup.push_back(gmpe::distances(gs.plane, gs.points[i]).rrup);
      d.rotd50.push_back(simulated_value(measures[i], m, gmpe::Component::rotd50) * scale.acc);
      if (p == 0)
        d.larger.push_back(simulated_value(measures[i], m, gmpe::Component::larger_horizontal) *
                           scale.acc);
    }
    for (std::size_t j = 0; j < models.size(); ++j) {
      const gmpe::GroundMotionModel& model = *models[j];
      if (!model.supports(m)) continue;
      DistanceCurve c;
      c.model = model.name();
      c.colour = j;
      for (const gmpe::Distances& dist : profile) {
        gmpe::Site site;
        site.distances = dist;
        site.vs30 = vs30;
        const gmpe::Prediction pr = model.predict(eq, site, m);
        c.rrup.push_back(dist.rrup);
        c.median.push_back(pr.median * scale.acc);
        c.sigma.push_back(pr.sigma);
      }
      d.curves.push_back(c);
    }
  }
  plot_gmpe_distance((dir / "gmpe-distance.png").string(), panels, title, notes);

  // One console line per model: the mean residuals of PGA, PGV and PSA(1 s).
  for (std::size_t j = 0; j < models.size(); ++j) {
    std::string text_line = "  " + models[j]->name() + " mean ln(simulated/median):";
    for (const gmpe::Measure& m :
         {gmpe::Measure{gmpe::Quantity::pga, 0}, gmpe::Measure{gmpe::Quantity::pgv, 0},
          gmpe::Measure{gmpe::Quantity::psa, 1.0}}) {
      if (!models[j]->supports(m)) continue;
      const Bias b = mean_bias(rows, j, m);
      text_line += std::string(" ") +
                   (m.quantity == gmpe::Quantity::psa ? "PSA(1 s)" : quantity_name(m.quantity)) +
                   " " + format("%+.2f", b.mean) + " (sigma " + format("%.2f", b.sigma) + ")";
    }
    out << text_line << "\n";
  }
}

}  // namespace

void run_wave(const Options& options, std::ostream& out) { run_wave(options, out, out); }

void run_wave(const Options& options, std::ostream& out, std::ostream& warnings) {
  const ResultSpectra r = read_result_file(options.result_file);
  const fs::path listing = fs::path(options.result_file).parent_path() / "fort.10";
  const std::optional<std::string> listing_text = read_whole(listing);

  SignConvention sign;
  std::string sign_source;
  if (options.sign) {
    sign = *options.sign;
    sign_source = "--sign";
  } else {
    if (!listing_text)
      throw WaveError("cannot tell how the imaginary parts of " + options.result_file +
                      " are signed: no run listing " + listing.string() +
                      " beside it; give --sign changed|unchanged");
    std::istringstream in(*listing_text);
    const auto found = read_listing_sign(in, listing.string());
    if (!found)
      throw WaveError(listing.string() +
                      ": no line on the signs of the imaginary parts (\"SIGNS OF IMAGINARY PARTS "
                      "FOR RESULTS ARE ...\"); give --sign changed|unchanged");
    sign = *found;
    sign_source = "from " + listing.string();
  }
  std::optional<ListingGrid> listing_grid;
  if (listing_text) {
    std::istringstream in(*listing_text);
    listing_grid = read_listing_grid(in, listing.string());
  }
  const TimeStep step = exact_time_step(r, listing_grid);

  Corrections corrections;
  corrections.free_surface = options.free_surface;
  std::optional<double> site_vs30;
  if (!options.site_file.empty()) {
    corrections.site = site_table(options.site_file, site_vs30);
    corrections.site_name = options.site_file;
  }
  corrections.kappa = options.kappa;
  corrections.highpass = options.highpass;
  corrections.lowpass = options.lowpass;

  // The scenario: needed for --gmpe and --origin, and looked at for --kappa.
  std::optional<GmpeScenario> scenario;
  const std::string input = input_path(options);
  if (options.gmpe || options.origin) {
    scenario = gmpe_scenario(read_input(input, warnings));
    if (static_cast<int>(scenario->points.size()) != r.nob)
      throw WaveError(input + ": " + std::to_string(scenario->points.size()) +
                      " observation point(s), the result file " + std::to_string(r.nob) +
                      ": not the input file of this run (give --input)");
  } else if (options.kappa && fs::exists(input)) {
    // Only looked at for a warning: a file that cannot be read is a warning too.
    try {
      std::ostringstream ignored;
      scenario = gmpe_scenario(read_input(input, ignored));
    } catch (const WaveError& e) {
      warnings << "duvore-wave: warning: --kappa: cannot read the input file to look at its fmax "
                  "filters: "
               << e.what() << "\n";
    }
  }
  const double nyquist = 1 / (2 * step.dt);
  if (options.kappa) {
    if (!scenario && !fs::exists(input))
      warnings << "duvore-wave: warning: --kappa: no input file " << input
               << " to tell whether its fmax filters cut the same frequencies (give --input)\n";
    else if (scenario && scenario->lowest_fmax < nyquist)
      warnings << "duvore-wave: warning: --kappa " << format("%g", *options.kappa)
               << " s and the fmax filters of the input (lowest fmax "
               << format("%g", scenario->lowest_fmax) << " Hz, below the Nyquist frequency "
               << format("%g", nyquist)
               << " Hz) both take out high frequencies: the loss is counted twice\n";
  }
  // The points on the Earth (--origin).
  std::vector<geo::LonLat> lonlat;
  if (options.origin) {
    const geo::Frame frame(*options.origin);
    for (std::size_t i = 0; i < scenario->points.size(); ++i) {
      const gmpe::Point& p = scenario->points[i];
      try {
        frame.check_in_range({p.x, p.y}, input + ": observation point " + std::to_string(i + 1));
      } catch (const geo::GeoError& e) {
        throw WaveError(e.what());
      }
      lonlat.push_back(frame.to_lonlat({p.x, p.y}));
    }
  }
  if (options.gmpe && !options.free_surface)
    warnings << "duvore-wave: warning: --gmpe without --free-surface compares the full-space "
                "motion with models of surface motion, about twice as large\n";

  const std::string dir_name = output_folder(options);
  const fs::path dir(dir_name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw WriteError(dir_name + ": cannot create the output folder");

  const RecordSynthesis synthesis(r.nom, step.dt, corrections);
  const TimeGrid grid = synthesis.grid();
  const UnitScale scale = unit_scale(options.units);
  const std::vector<double> periods = standard_periods();
  const std::string sign_text = sign == SignConvention::minus_iwt ? "changed" : "unchanged";
  const std::string corrections_text = describe_corrections(corrections);
  std::vector<std::string> header = {
      "duvore-wave: " + options.result_file + ": " + std::to_string(r.nob) +
          " point(s), frequency indices " + std::to_string(r.iom1) + " to " +
          std::to_string(r.nom) + ", dom = " + format("%.6f", r.dom) + " rad/s; " +
          std::to_string(grid.n) + " samples, dt = " + format("%.10g", grid.dt) + " s",
      "time step: " + step.description,
      "signs of imaginary parts: " + sign_text + " (" + sign_source + ")",
      "corrections: " + corrections_text,
      "records: tapered (half-cosine, first 1 % and last 5 %), padded with zeros to " +
          std::to_string(synthesis.padded_length()) +
          " samples, corrected and integrated from rest, cut back to " + std::to_string(grid.n),
      std::string("units: ") + scale.acc_name + ", " + scale.vel_name + ", " + scale.disp_name +
          "; PSA at " + format("%g", 100 * options.damping) + " % damping",
  };
  if (options.gmpe && !options.free_surface) header.emplace_back(full_space_note);
  const std::string notes =
      "signs " + sign_text + " | dt " + format("%g", grid.dt) +
      (step.from_listing ? " s (listing)" : " s (rounded)") + " | free surface " +
      (corrections.free_surface ? "x2" : "no") + " | site " +
      (corrections.site ? corrections.site_name : std::string("none")) + " | kappa " +
      (corrections.kappa ? format("%g s", *corrections.kappa) : "none") + " | high-pass " +
      (corrections.highpass ? format("%g Hz", *corrections.highpass) : "none") + " | low-pass " +
      (corrections.lowpass ? format("%g Hz", *corrections.lowpass) : "none");

  out << header[0] << "\n  " << header[1] << "\n  " << header[2] << "\n  " << header[3] << "\n";
  std::vector<PointMeasures> measures;
  measures.reserve(r.nob);
  std::string moving;  // points whose velocity or displacement is not at rest at t = 0
  const auto start = std::chrono::steady_clock::now();
  for (int iob = 0; iob < r.nob; ++iob) {
    const int point = iob + 1;
    const std::string stem = "point-" + three_digits(point);
    const Motion m = synthesis.motion(point_spectra(r, iob, sign, {}));
    measures.push_back(measure_point(m, periods, options.damping));
    const PointMeasures& pm = measures.back();
    if (!starts_at_rest(m)) moving += (moving.empty() ? "" : ", ") + std::to_string(point);

    std::vector<std::string> point_header = header;
    point_header.push_back("observation point " + std::to_string(point) +
                           (lonlat.empty() ? std::string() : " at " + lonlat_text(lonlat[iob])));
    std::string text;
    append_motion_csv(text, point_header, m, scale);
    write_output(dir / (stem + ".csv"), text);

    for (int c = 0; c < 3; ++c) {
      const char* name[3] = {"X", "Y", "Z"};
      SacInfo info;
      info.station = "P";  // built in two steps: GCC 12 warns falsely on "P" + string&&
      info.station += three_digits(point);
      info.component = name[c];
      // X, Y, Z down form the frame north, east, down: strike is measured from X toward Y.
      info.azimuth = c == 1 ? 90 : 0;
      info.incidence = c == 2 ? 180 : 90;
      info.units = scale.acc_name;
      info.free_surface = corrections.free_surface;
      info.site = corrections.site.has_value();
      info.highpass = corrections.highpass;
      info.lowpass = corrections.lowpass;
      info.kappa = corrections.kappa;
      std::vector<double> a(m.acc[c]);
      for (double& v : a) v *= scale.acc;
      const std::string lower[3] = {"x", "y", "z"};
      write_output(dir / (stem + "-" + lower[c] + ".sac"), sac_file(a, grid.dt, info));
      if (c < 2) {
        for (std::size_t j = 0; j < a.size(); ++j) a[j] = m.acc[c][j] / standard_gravity;
        std::string description = "duvore2013 synthetic, " + options.result_file;
        description.append(", point ").append(std::to_string(point));
        description.append(", component ").append(lower[c]);
        description.append("; signs ").append(sign_text).append("; ").append(corrections_text);
        write_output(dir / (stem + "-" + lower[c] + ".AT2"), at2_file(a, grid.dt, description));
      }
    }
    plot_motion((dir / (stem + ".png")).string(), m, scale,
                "observation point " + std::to_string(point) +
                    (lonlat.empty() ? std::string() : " at " + lonlat_text(lonlat[iob])) + " (" +
                    options.result_file + ")",
                notes);

    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[160];
    std::snprintf(line, sizeof line,
                  "  point %d/%d: PGA x, y, z = %.4g, %.4g, %.4g %s; JMA intensity %.1f (%s)  "
                  "[%.1f s]\n",
                  point, r.nob, pm.pga[0] * scale.acc, pm.pga[1] * scale.acc, pm.pga[2] * scale.acc,
                  scale.acc_name, pm.jma_reported, pm.jma_class.c_str(), elapsed);
    out << line << std::flush;
  }

  std::string text;
  append_measures_csv(text, header, measures, scale);
  write_output(dir / "intensity.csv", text);
  text.clear();
  append_response_csv(text, header, measures, scale);
  write_output(dir / "response-spectra.csv", text);
  plot_response((dir / "response-spectra.png").string(), measures, scale,
                "response spectra (" + options.result_file + ")", notes);
  std::string written =
      "point-NNN.csv, .sac, .AT2, .png, intensity.csv, response-spectra.csv, "
      "response-spectra.png";
  if (!lonlat.empty()) {
    text = "# " + header[0] + "\n# points of " + input + "; x = y = 0 at lon,lat " +
           geo::origin_text(*options.origin) +
           " (WGS84), x north, y east, transverse Mercator about the origin's meridian\n"
           "point,x(m),y(m),z(m),lon,lat\n";
    for (std::size_t i = 0; i < lonlat.size(); ++i) {
      const gmpe::Point& p = scenario->points[i];
      text += std::to_string(i + 1) + "," + format("%.17g", p.x) + "," + format("%.17g", p.y) +
              "," + format("%.17g", p.z) + "," + format("%.9f", lonlat[i].lon) + "," +
              format("%.9f", lonlat[i].lat) + "\n";
    }
    write_output(dir / "points.csv", text);
    written += ", points.csv";
  }
  if (scenario && options.gmpe) {
    const double vs30 = options.vs30 ? *options.vs30 : site_vs30 ? *site_vs30 : 760;
    const std::string vs30_source = options.vs30 ? "--vs30"
                                    : site_vs30  ? "of the site table " + options.site_file
                                                 : "the reference rock of the models, default";
    compare_with_models(options, *scenario, vs30, vs30_source, measures, header, notes, scale, dir,
                        out);
    written += ", gmpe-residuals.csv, gmpe-bias.png, gmpe-distance.png";
  }
  if (!moving.empty()) {
    warnings << "duvore-wave: warning: the motion does not start at rest at point(s) " << moving
             << " (velocity or displacement at t = 0 above 5 % of its peak): the corrected "
                "acceleration is not quiet where the record begins";
    // What to do depends on the filter: a high-pass removes the long-period motion but
    // spreads every arrival to both sides in time, the more the lower its corner.
    if (corrections.highpass)
      warnings << " (the precursor of the zero-phase high-pass at " << *corrections.highpass
               << " Hz reaches before the first arrival, or motion that lasts past the end of "
                  "the record wraps to its start). To start at rest, raise the --highpass "
                  "corner, or give the rupture a later starting time or the record more time "
                  "samples in the input file\n";
    else
      warnings << " (long-period motion in the result file, or motion that lasts past the end "
                  "of the record wraps to its start). To start at rest, add a --highpass corner "
                  "(high enough that its precursor ends before the first arrival), or give the "
                  "record more time samples in the input file\n";
  }
  out << "  written to " << dir_name << ": " << written << "\n";
}

WaveExit report_failure(std::ostream& err) {
  try {
    throw;
  } catch (const UsageError& e) {
    err << "duvore-wave: " << fmtio::printable(e.what(), true)
        << "\n(duvore-wave --help lists the options)\n";
    return WaveExit::bad_usage;
  } catch (const InputStop& e) {
    err << "duvore-wave: " << fmtio::printable(e.what(), true) << "\n";
    return WaveExit::input_stopped;
  } catch (const WriteError& e) {
    err << "duvore-wave: " << fmtio::printable(e.what(), true) << "\n";
    return WaveExit::write_failed;
  } catch (const WaveError& e) {
    err << "duvore-wave: " << fmtio::printable(e.what(), true) << "\n";
    return WaveExit::bad_input;
  }
}

}  // namespace duvore::wave
