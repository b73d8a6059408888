#include "wave/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/simulation.h"
#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "fmtio/printable.h"
#include "fmtio/printf.h"
#include "fmtio/stop.h"
#include "fmtio/whole_file.h"
#include "gmpe/model.h"
#include "wave/comparison.h"
#include "wave/corrections.h"
#include "wave/exchange.h"
#include "wave/intensity.h"
#include "wave/output_names.h"
#include "wave/plot.h"
#include "wave/report.h"
#include "wave/response.h"
#include "wave/study_options.h"
#include "wave/time_step.h"

namespace duvore::wave {
namespace fs = std::filesystem;

namespace {

std::string three_digits(int point) { return fmtio::printf_string("%03d", point); }

void write_output(const fs::path& path, const std::string& text) {
  fmtio::OutputFile file(path);
  file.write(text);
  file.commit();
}

}  // namespace

namespace {

// The tool's command line: its own options and the corrections group, in the order of --help.
// A new option: one entry here (and its field in Options).
CommandLine command_line(Options& o, bool& have_file) {
  CommandLine cl;
  cl.value("--sign", "changed|unchanged",
           "how the imaginary parts of the file are signed: as the run\n"
           "listing says \"SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\" or\n"
           "\"... NOT CHANGED\". Default: read from the run listing fort.10 beside\n"
           "the result file; without the option or that line the tool stops.",
           [&o](const std::string& v) {
             if (v == "changed")
               o.sign = SignConvention::minus_iwt;
             else if (v == "unchanged")
               o.sign = SignConvention::plus_iwt;
             else
               throw UsageError("--sign: expected changed or unchanged, found \"" + v + "\"");
           });
  cl.value("-o", "DIR", "output folder (default: the folder \"wave\" beside the result file)",
           [&o](const std::string& v) {
             if (v.empty()) throw UsageError("-o: empty folder name");
             o.out_dir = v;
           });
  add_correction_options(cl, o, "the outputs", "PEER AT2 files are always in g.");
  cl.flag("--gmpe",
          "compare with ground-motion models (Boore et al., 2014; Si and\n"
          "Midorikawa, 1999): gmpe-residuals.csv, gmpe-bias.png,\n"
          "gmpe-distance.png. The fault and the points come from the input file",
          [&o] { o.gmpe = true; });
  cl.value("--vs30", "V", "Vs30 (m/s) for the models (default: the shipped site table's, or 760)",
           [&o](const std::string& v) {
             const double x = parse_number("--vs30", v);
             if (!(x > 0)) throw UsageError("--vs30: expected a velocity > 0 m/s, found " + v);
             o.vs30 = x;
           });
  cl.value("--input", "FILE",
           "the run's input file (default: varnak2x-in.csv beside the result file)",
           [&o](const std::string& v) {
             if (v.empty()) throw UsageError("--input: empty file name");
             o.input_file = v;
           });
  cl.value("--origin", "LON,LAT",
           "the input file's x = y = 0 on the WGS84 ellipsoid (x north, y east;\n"
           "transverse Mercator about LON, points within 300 km): points.csv\n"
           "(x, y, z, lon, lat of every point from the input file), and lon,\n"
           "lat in the headers of the point tables and the titles of the plots",
           [&o](const std::string& v) {
             try {
               o.origin = geo::parse_origin(v);
               const geo::Frame frame(*o.origin);
             } catch (const geo::GeoError& e) {
               throw UsageError(e.what());
             }
           });
  cl.flag("-h, --help", "this text", [&o] { o.help = true; });
  cl.operands([&o, &have_file](const std::string& a) {
    if (have_file) throw UsageError("more than one result file: " + o.result_file + ", " + a);
    o.result_file = a;
    have_file = true;
  });
  return cl;
}

}  // namespace

namespace {

const char* const usage_head =
    "usage: duvore-wave [options] [RESULT_FILE]\n"
    "\n"
    "Turns the acceleration spectra of a duvore2013 result file (default grfault.axyz in the\n"
    "current folder; 1 to 51 observation points, any number of frequencies) into time\n"
    "histories, intensity measures, response spectra, SAC and PEER AT2 files and PNG plots.\n"
    "\n";

const char* const usage_tail =
    "\n"
    "Outputs, per observation point NNN: point-NNN.csv (time, acceleration, velocity,\n"
    "displacement of x, y, z), point-NNN-x.sac, -y.sac, -z.sac (acceleration), point-NNN-x.AT2,\n"
    "-y.AT2, point-NNN.png; for all points: intensity.csv (PGA, PGV, PGD, RotD50, RotD100, JMA\n"
    "intensity), response-spectra.csv and response-spectra.png (5 %-damped PSA at 71 periods\n"
    "from 0.01 to 10 s: twenty per decade and 0.2, 0.3, 0.5, 0.6, 0.75, 1.5, 2, 3, 4, 5 s).\n"
    "Velocity and displacement start at rest (the record is tapered and padded before it is\n"
    "filtered and integrated). The time step is the run's, from the listing fort.10, else\n"
    "rounded from the result file. Every output records the sign, the time step and the\n"
    "corrections in its header.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line or an input file the simulation stops on, 2 result\n"
    "file, listing, site table or input file unreadable or malformed, 3 an output that cannot be\n"
    "written.\n";

}  // namespace

std::string usage_text() {
  Options o;
  bool have_file = false;
  return usage_head + command_line(o, have_file).help() + usage_tail;
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  bool have_file = false;
  command_line(o, have_file).parse(args);
  check_correction_options(o);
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

// The scenario, read as the program reads it; its errors and stops become the tool's.
Scenario read_input(const std::string& path, std::ostream& warnings) {
  try {
    return read_scenario(path, warnings);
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

// PGA and PSA(1 s) against rupture distance: the points' values and the models' curves along
// the distance profile.
std::vector<DistancePanel> distance_panels(const GmpeScenario& gs, double vs30,
                                           const std::vector<PointMeasures>& measures,
                                           const std::vector<ComparisonRow>& rows,
                                           const Models& models, const UnitScale& scale) {
  std::vector<DistancePanel> panels(2);
  const gmpe::Measure panel_measure[2] = {{gmpe::Quantity::pga, 0}, {gmpe::Quantity::psa, 1.0}};
  panels[0].title = "PGA";
  panels[1].title = "PSA(1 s)";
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
    // The residuals against the first model, below the values.
    for (const ComparisonRow& r : rows)
      if (r.model == 0 && r.measure.quantity == m.quantity && r.measure.period == m.period)
        d.residual.push_back(r.residual);
    if (d.residual.size() != d.rrup.size()) d.residual.clear();
    d.residual_model = models.empty() ? std::string() : models.front()->name();
    d.curves = distance_curves(gs, vs30, m, models, scale.acc);
  }
  return panels;
}

// One console line per model: the mean residuals of PGA, PGV and PSA(1 s).
void write_bias_lines(const std::vector<ComparisonRow>& rows, const Models& models,
                      std::ostream& out) {
  for (std::size_t j = 0; j < models.size(); ++j) {
    std::string text_line = "  " + models[j]->name() + " mean ln(simulated/median):";
    for (const gmpe::Measure& m :
         {gmpe::Measure{gmpe::Quantity::pga, 0}, gmpe::Measure{gmpe::Quantity::pgv, 0},
          gmpe::Measure{gmpe::Quantity::psa, 1.0}}) {
      if (!models[j]->supports(m)) continue;
      const Bias b = mean_bias(rows, j, m);
      text_line += std::string(" ") +
                   (m.quantity == gmpe::Quantity::psa ? "PSA(1 s)" : quantity_name(m.quantity)) +
                   " " + fmtio::printf_string("%+.2f", b.mean) + " (sigma " +
                   fmtio::printf_string("%.2f", b.sigma) + ")";
    }
    out << text_line << "\n";
  }
}

// The comparison with the ground-motion models: table, bias plot, distance plot, console lines.
void compare_with_models(const Options& options, const GmpeScenario& gs, const Vs30Choice& choice,
                         const std::vector<PointMeasures>& measures,
                         const std::vector<std::string>& header, const std::string& notes,
                         const UnitScale& scale, const fs::path& dir, std::ostream& out) {
  const double vs30 = choice.value;
  const Models models = gmpe::comparison_models();
  const std::vector<ComparisonRow> rows = compare(gs, vs30, measures, models);
  const gmpe::Earthquake& eq = gs.earthquake;
  std::vector<std::string> h = header;
  h.push_back(models_header_line(
      input_path(options), gs, fmtio::printf_string("%g m/s", vs30) + " (" + choice.source + ")"));
  for (std::string& line : model_reference_lines(models)) h.push_back(std::move(line));
  h.emplace_back(
      "distances from the whole fault plane of the input; residual = ln(simulated / "
      "median), sigma the model's total standard deviation of ln");
  std::string text;
  append_comparison_csv(text, h, rows, models, scale);
  write_output(dir / "gmpe-residuals.csv", text);

  const std::vector<BiasCurve> curves = bias_curves(
      rows, models, measures.empty() ? std::vector<double>{} : measures.front().periods);
  const std::string title = fmtio::printf_string(
      "simulated against ground-motion models: Mw %.2f %s, Vs30 %g m/s, %zu point(s)", eq.mw,
      gmpe::mechanism_name(eq.mechanism), vs30, measures.size());
  plot_gmpe_bias((dir / "gmpe-bias.png").string(), curves, title, notes);
  plot_gmpe_distance((dir / "gmpe-distance.png").string(),
                     distance_panels(gs, vs30, measures, rows, models, scale), title, notes);
  write_bias_lines(rows, models, out);
}

// How the imaginary parts of the result file are signed, and where that was found.
struct SignChoice {
  SignConvention sign = SignConvention::minus_iwt;
  std::string source;  // "--sign" or "from LISTING"
  std::string text() const { return sign == SignConvention::minus_iwt ? "changed" : "unchanged"; }
};

SignChoice decide_sign(const Options& options, const fs::path& listing,
                       const std::optional<std::string>& listing_text) {
  if (options.sign) return {*options.sign, "--sign"};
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
  return {*found, "from " + listing.string()};
}

// The run's scenario: read for --gmpe (and checked against the result file), looked at for
// --kappa (a file that cannot be read is then a warning), else not read.
std::optional<GmpeScenario> read_run_scenario(const Options& options, int nob,
                                              std::ostream& warnings) {
  const std::string input = input_path(options);
  if (options.gmpe || options.origin) {
    GmpeScenario scenario = gmpe_scenario(read_input(input, warnings));
    if (static_cast<int>(scenario.points.size()) != nob)
      throw WaveError(input + ": " + std::to_string(scenario.points.size()) +
                      " observation point(s), the result file " + std::to_string(nob) +
                      ": not the input file of this run (give --input)");
    return scenario;
  }
  if (options.kappa && fs::exists(input)) {
    try {
      std::ostringstream ignored;
      return gmpe_scenario(read_input(input, ignored));
    } catch (const Failure& e) {
      warnings << "duvore-wave: warning: --kappa: cannot read the input file to look at its fmax "
                  "filters: "
               << e.what() << "\n";
    }
  }
  return std::nullopt;
}

// The warnings on the choice of corrections: kappa on top of the input's fmax filters, the
// models compared with full-space motion.
void warn_about_corrections(const Options& options, const std::optional<GmpeScenario>& scenario,
                            double nyquist, std::ostream& warnings) {
  if (options.kappa) {
    const std::string input = input_path(options);
    if (!scenario && !fs::exists(input)) {
      warnings << "duvore-wave: warning: --kappa: no input file " << input
               << " to tell whether its fmax filters cut the same frequencies (give --input)\n";
    } else if (scenario) {
      const std::string w = kappa_warning(*options.kappa, scenario->lowest_fmax, nyquist);
      if (!w.empty()) warnings << "duvore-wave: warning: " << w << "\n";
    }
  }
  if (options.gmpe && !options.free_surface)
    warnings << "duvore-wave: warning: --gmpe without --free-surface compares the full-space "
                "motion with models of surface motion, about twice as large\n";
}

fs::path make_output_folder(const Options& options) {
  fs::path dir(output_folder(options));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw WriteError(dir.string() + ": cannot create the output folder");
  return dir;
}

// What every output of a run shares: the header lines of its tables, the notes of its plots.
struct RunText {
  std::vector<std::string> header;
  std::string notes;
  std::string sign;         // "changed" or "unchanged"
  std::string corrections;  // describe_corrections
};

RunText run_text(const Options& options, const ResultSpectra& r, const TimeStep& step,
                 const SignChoice& sign, const Corrections& corrections,
                 const RecordSynthesis& synthesis, const UnitScale& scale) {
  const TimeGrid grid = synthesis.grid();
  RunText t;
  t.sign = sign.text();
  t.corrections = describe_corrections(corrections);
  t.header = {
      "duvore-wave: " + options.result_file + ": " + std::to_string(r.nob) +
          " point(s), frequency indices " + std::to_string(r.iom1) + " to " +
          std::to_string(r.nom) + ", dom = " + fmtio::printf_string("%.6f", r.dom) + " rad/s; " +
          std::to_string(grid.n) + " samples, dt = " + fmtio::printf_string("%.10g", grid.dt) +
          " s",
      "time step: " + step.description,
      "signs of imaginary parts: " + t.sign + " (" + sign.source + ")",
      "corrections: " + t.corrections,
      "records: tapered (half-cosine, first 1 % and last 5 %), padded with zeros to " +
          std::to_string(synthesis.padded_length()) +
          " samples, corrected and integrated from rest, cut back to " + std::to_string(grid.n),
      units_line(scale, options.damping),
  };
  if (options.gmpe && !options.free_surface) t.header.emplace_back(full_space_note);
  t.notes = "signs " + t.sign + " | dt " + fmtio::printf_string("%g", grid.dt) +
            (step.from_listing ? " s (listing)" : " s (rounded)") + " | " +
            corrections_notes(corrections);
  return t;
}

// The SAC files of the three components and the PEER AT2 files of the two horizontal ones.
void write_exchange_files(const Options& options, const RunText& t, const Corrections& corrections,
                          const Motion& m, int point, double dt, const UnitScale& scale,
                          const fs::path& stem) {
  const char* const name[3] = {"X", "Y", "Z"};
  const char* const lower[3] = {"x", "y", "z"};
  for (int c = 0; c < 3; ++c) {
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
    write_output(stem.string() + "-" + lower[c] + ".sac", sac_file(a, dt, info));
    if (c == 2) continue;
    for (std::size_t j = 0; j < a.size(); ++j) a[j] = m.acc[c][j] / standard_gravity;
    std::string description = "duvore2013 synthetic, " + options.result_file;
    description.append(", point ").append(std::to_string(point));
    description.append(", component ").append(lower[c]);
    description.append("; signs ").append(t.sign).append("; ").append(t.corrections);
    write_output(stem.string() + "-" + lower[c] + ".AT2", at2_file(a, dt, description));
  }
}

// "lon 137.05, lat 35.05" to six decimals (0.1 m).
std::string lonlat_text(const geo::LonLat& p) {
  return fmtio::printf_string("lon %.6f, lat %.6f", p.lon, p.lat);
}

// points.csv (--origin): every observation point with its longitude and latitude.
void write_points(const Options& options, const RunText& t, const GmpeScenario& scenario,
                  const std::vector<geo::LonLat>& lonlat, const fs::path& dir) {
  std::string text = "# " + t.header[0] + "\n# points of " + input_path(options) +
                     "; x = y = 0 at lon,lat " + geo::origin_text(*options.origin) +
                     " (WGS84), x north, y east, transverse Mercator about the origin's "
                     "meridian\npoint,x(m),y(m),z(m),lon,lat\n";
  for (std::size_t i = 0; i < lonlat.size(); ++i) {
    const gmpe::Point& p = scenario.points[i];
    text += std::to_string(i + 1) + fmtio::printf_string(",%.17g,%.17g,%.17g,%.9f,%.9f\n", p.x, p.y,
                                                         p.z, lonlat[i].lon, lonlat[i].lat);
  }
  write_output(dir / "points.csv", text);
}

// Every output of one observation point: its table, exchange files and plot. `where`:
// " at lon ..., lat ..." with --origin, else empty.
void write_point(const Options& options, const RunText& t, const Corrections& corrections,
                 const Motion& m, int point, double dt, const UnitScale& scale, const fs::path& dir,
                 const std::string& where) {
  const fs::path stem = dir / ("point-" + three_digits(point));
  std::vector<std::string> point_header = t.header;
  point_header.push_back("observation point " + std::to_string(point) + where);
  std::string text;
  append_motion_csv(text, point_header, m, scale);
  write_output(stem.string() + ".csv", text);
  write_exchange_files(options, t, corrections, m, point, dt, scale, stem);
  plot_motion(
      stem.string() + ".png", m, scale,
      "observation point " + std::to_string(point) + where + " (" + options.result_file + ")",
      t.notes);
}

// The console line of a point done.
std::string progress_line(int point, int points, const PointMeasures& pm, const UnitScale& scale,
                          double elapsed) {
  return fmtio::printf_string(
      "  point %d/%d: PGA x, y, z = %.4g, %.4g, %.4g %s; JMA intensity %.1f (%s)  [%.1f s]\n",
      point, points, pm.pga[0] * scale.acc, pm.pga[1] * scale.acc, pm.pga[2] * scale.acc,
      scale.acc_name, pm.jma_reported, pm.jma_class.c_str(), elapsed);
}

// intensity.csv, response-spectra.csv and response-spectra.png over all points.
void write_summary(const Options& options, const RunText& t,
                   const std::vector<PointMeasures>& measures, const UnitScale& scale,
                   const fs::path& dir) {
  std::string text;
  append_measures_csv(text, t.header, measures, scale);
  write_output(dir / "intensity.csv", text);
  text.clear();
  append_response_csv(text, t.header, measures, scale);
  write_output(dir / "response-spectra.csv", text);
  plot_response((dir / "response-spectra.png").string(), measures, scale,
                "response spectra (" + options.result_file + ")", t.notes);
}

// The sign convention and the exact time step, from the options or the run listing fort.10
// beside the result file.
struct ListingFacts {
  SignChoice sign;
  TimeStep step;
};

ListingFacts read_listing_facts(const Options& options, const ResultSpectra& r) {
  const fs::path listing = fs::path(options.result_file).parent_path() / "fort.10";
  const std::optional<std::string> listing_text = fmtio::read_whole_file(listing);
  const SignChoice sign = decide_sign(options, listing, listing_text);
  std::optional<ListingGrid> listing_grid;
  if (listing_text) {
    std::istringstream in(*listing_text);
    listing_grid = read_listing_grid(in, listing.string());
  }
  return {sign, exact_time_step(r, listing_grid)};
}

// The points on the Earth (--origin), each checked to lie in the frame's range; empty without
// --origin.
std::vector<geo::LonLat> points_on_earth(const Options& options,
                                         const std::optional<GmpeScenario>& scenario) {
  std::vector<geo::LonLat> lonlat;
  if (!options.origin) return lonlat;
  const geo::Frame frame(*options.origin);
  for (std::size_t i = 0; i < scenario->points.size(); ++i) {
    const gmpe::Point& p = scenario->points[i];
    try {
      frame.check_in_range({p.x, p.y},
                           input_path(options) + ": observation point " + std::to_string(i + 1));
    } catch (const geo::GeoError& e) {
      throw WaveError(e.what());
    }
    lonlat.push_back(frame.to_lonlat({p.x, p.y}));
  }
  return lonlat;
}

// Every point in turn: its records and measures, its files and its console line. The numbers of
// the points whose motion does not start at rest are appended to `moving`.
std::vector<PointMeasures> measure_points(const Options& options, const ResultSpectra& r,
                                          SignConvention sign, const RecordSynthesis& synthesis,
                                          const RunText& t, const Corrections& corrections,
                                          const UnitScale& scale, const fs::path& dir,
                                          const std::vector<geo::LonLat>& lonlat,
                                          std::string& moving, std::ostream& out) {
  const std::vector<double> periods = standard_periods();
  std::vector<PointMeasures> measures;
  measures.reserve(r.nob);
  const auto start = std::chrono::steady_clock::now();
  for (int iob = 0; iob < r.nob; ++iob) {
    const int point = iob + 1;
    const Motion m = synthesis.motion(point_spectra(r, iob, sign, {}));
    measures.push_back(measure_point(m, periods, options.damping));
    if (!starts_at_rest(m)) moving += (moving.empty() ? "" : ", ") + std::to_string(point);
    write_point(options, t, corrections, m, point, synthesis.grid().dt, scale, dir,
                lonlat.empty() ? std::string()
                               : " at " + lonlat_text(lonlat[static_cast<std::size_t>(iob)]));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << progress_line(point, r.nob, measures.back(), scale, elapsed) << std::flush;
  }
  return measures;
}

// The warning on points whose motion does not start at rest (`moving`: their numbers), with
// what to do about it.
void warn_not_at_rest(const std::string& moving, const Corrections& corrections,
                      std::ostream& warnings) {
  if (moving.empty()) return;
  warnings << "duvore-wave: warning: the motion does not start at rest at point(s) " << moving
           << " (velocity or displacement at t = 0 above 5 % of its peak): the corrected "
              "acceleration is not quiet where the record begins";
  // What to do depends on the filter: a high-pass removes the long-period motion but spreads
  // every arrival to both sides in time, the more the lower its corner.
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

}  // namespace

void run_wave(const Options& options, std::ostream& out) { run_wave(options, out, out); }

void run_wave(const Options& options, std::ostream& out, std::ostream& warnings) {
  const ResultSpectra r = read_result_file(options.result_file);
  refuse_replacing_inputs(options, r.nob);
  const ListingFacts facts = read_listing_facts(options, r);
  std::optional<double> site_vs30;
  const Corrections corrections = build_corrections(options, site_vs30);
  const std::optional<GmpeScenario> scenario = read_run_scenario(options, r.nob, warnings);
  const std::vector<geo::LonLat> lonlat = points_on_earth(options, scenario);
  warn_about_corrections(options, scenario, 1 / (2 * facts.step.dt), warnings);
  const fs::path dir = make_output_folder(options);

  const RecordSynthesis synthesis(r.nom, facts.step.dt, corrections);
  const UnitScale scale = unit_scale(options.units);
  const RunText t = run_text(options, r, facts.step, facts.sign, corrections, synthesis, scale);
  out << t.header[0] << "\n  " << t.header[1] << "\n  " << t.header[2] << "\n  " << t.header[3]
      << "\n";
  std::string moving;  // points whose velocity or displacement is not at rest at t = 0
  const std::vector<PointMeasures> measures = measure_points(
      options, r, facts.sign.sign, synthesis, t, corrections, scale, dir, lonlat, moving, out);

  write_summary(options, t, measures, scale, dir);
  if (!lonlat.empty()) write_points(options, t, *scenario, lonlat, dir);
  std::string written =
      "point-NNN.csv, .sac, .AT2, .png, intensity.csv, response-spectra.csv, "
      "response-spectra.png";
  if (!lonlat.empty()) written += ", points.csv";
  if (scenario && options.gmpe) {
    const Vs30Choice vs30 = choose_vs30(options.vs30, site_vs30, options.site_file);
    compare_with_models(options, *scenario, vs30, measures, t.header, t.notes, scale, dir, out);
    written += ", gmpe-residuals.csv, gmpe-bias.png, gmpe-distance.png";
  }
  warn_not_at_rest(moving, corrections, warnings);
  out << "  written to " << dir.string() << ": " << written << "\n";
}

}  // namespace duvore::wave
