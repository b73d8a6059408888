#include "wave/app.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "wave/corrections.h"
#include "wave/exchange.h"
#include "wave/intensity.h"
#include "wave/plot.h"
#include "wave/report.h"
#include "wave/response.h"

namespace duvore::wave {
namespace fs = std::filesystem;

const char* const kUsage =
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
    "  --site FILE         amplify the spectra by a site table: lines of frequency (Hz) and\n"
    "                      factor, separated by a comma or blanks, '#' lines skipped; factors are\n"
    "                      interpolated log-log and held constant beyond the table\n"
    "  --highpass F        Butterworth high-pass, order 4, zero phase, corner F Hz (default none)\n"
    "  --lowpass F         Butterworth low-pass, order 4, zero phase, corner F Hz (default none)\n"
    "  --units m|gal|g     units of the outputs: m (m/s2, m/s, m; default), gal (cm/s2, cm/s,\n"
    "                      cm) or g (g, cm/s, cm). PEER AT2 files are always in g.\n"
    "  --damping Z         damping ratio of the response spectra, 0 <= Z < 1 (default 0.05)\n"
    "  -h, --help          this text\n"
    "\n"
    "Outputs, per observation point NNN: point-NNN.csv (time, acceleration, velocity,\n"
    "displacement of x, y, z), point-NNN-x.sac, -y.sac, -z.sac (acceleration), point-NNN-x.AT2,\n"
    "-y.AT2, point-NNN.png; for all points: intensity.csv (PGA, PGV, PGD, RotD50, RotD100, JMA\n"
    "intensity), response-spectra.csv and response-spectra.png (5 %-damped PSA at 61 periods\n"
    "from 0.01 to 10 s). Every output records the sign and the corrections in its header.\n"
    "\n"
    "Exit status: 0 done, 1 bad command line, 2 result file, listing or site table unreadable\n"
    "or malformed, 3 an output that cannot be written.\n";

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
  return o;
}

std::string output_folder(const Options& options) {
  if (!options.out_dir.empty()) return options.out_dir;
  return (fs::path(options.result_file).parent_path() / "wave").string();
}

void run_wave(const Options& options, std::ostream& out) {
  const ResultSpectra r = read_result_file(options.result_file);

  SignConvention sign;
  std::string sign_source;
  if (options.sign) {
    sign = *options.sign;
    sign_source = "--sign";
  } else {
    const fs::path listing = fs::path(options.result_file).parent_path() / "fort.10";
    std::ifstream in(listing, std::ios::binary);
    if (!in)
      throw WaveError("cannot tell how the imaginary parts of " + options.result_file +
                      " are signed: no run listing " + listing.string() +
                      " beside it; give --sign changed|unchanged");
    const auto found = read_listing_sign(in, listing.string());
    if (!found)
      throw WaveError(listing.string() +
                      ": no line on the signs of the imaginary parts (\"SIGNS OF IMAGINARY PARTS "
                      "FOR RESULTS ARE ...\"); give --sign changed|unchanged");
    sign = *found;
    sign_source = "from " + listing.string();
  }

  Corrections corrections;
  corrections.free_surface = options.free_surface;
  if (!options.site_file.empty()) {
    corrections.site = read_site_table(options.site_file);
    corrections.site_name = options.site_file;
  }
  corrections.highpass = options.highpass;
  corrections.lowpass = options.lowpass;

  const std::string dir_name = output_folder(options);
  const fs::path dir(dir_name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw WriteError(dir_name + ": cannot create the output folder");

  const Synthesis synthesis(r.nom, r.dom);
  const TimeGrid grid = synthesis.grid();
  const UnitScale scale = unit_scale(options.units);
  const std::vector<double> periods = standard_periods();
  const std::string sign_text = sign == SignConvention::minus_iwt ? "changed" : "unchanged";
  const std::string corrections_text = describe_corrections(corrections);
  const std::vector<std::string> header = {
      "duvore-wave: " + options.result_file + ": " + std::to_string(r.nob) +
          " point(s), frequency indices " + std::to_string(r.iom1) + " to " +
          std::to_string(r.nom) + ", dom = " + format("%.6f", r.dom) + " rad/s; " +
          std::to_string(grid.n) + " samples, dt = " + format("%.8f", grid.dt) + " s",
      "signs of imaginary parts: " + sign_text + " (" + sign_source + ")",
      "corrections: " + corrections_text,
      std::string("units: ") + scale.acc_name + ", " + scale.vel_name + ", " + scale.disp_name +
          "; PSA at " + format("%g", 100 * options.damping) + " % damping",
  };
  const std::string notes =
      "signs " + sign_text + " | free surface " + (corrections.free_surface ? "x2" : "no") +
      " | site " + (corrections.site ? corrections.site_name : std::string("none")) +
      " | high-pass " + (corrections.highpass ? format("%g Hz", *corrections.highpass) : "none") +
      " | low-pass " + (corrections.lowpass ? format("%g Hz", *corrections.lowpass) : "none");

  out << header[0] << "\n  " << header[1] << "\n  " << header[2] << "\n";
  std::vector<PointMeasures> measures;
  measures.reserve(r.nob);
  const auto start = std::chrono::steady_clock::now();
  for (int iob = 0; iob < r.nob; ++iob) {
    const int point = iob + 1;
    const std::string stem = "point-" + three_digits(point);
    const Motion m = synthesise(point_spectra(r, iob, sign, corrections), r.dom, synthesis);
    measures.push_back(measure_point(m, periods, options.damping));
    const PointMeasures& pm = measures.back();

    std::vector<std::string> point_header = header;
    point_header.push_back("observation point " + std::to_string(point));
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
      std::vector<double> a(m.acc[c]);
      for (double& v : a) v *= scale.acc;
      const std::string lower[3] = {"x", "y", "z"};
      write_output(dir / (stem + "-" + lower[c] + ".sac"), sac_file(a, grid.dt, info));
      if (c < 2) {
        for (std::size_t j = 0; j < a.size(); ++j) a[j] = m.acc[c][j] / kGravity;
        const std::string description = "duvore2013 synthetic, " + options.result_file +
                                        ", point " + std::to_string(point) + ", component " +
                                        lower[c] + "; signs " + sign_text + "; " + corrections_text;
        write_output(dir / (stem + "-" + lower[c] + ".AT2"), at2_file(a, grid.dt, description));
      }
    }
    plot_motion((dir / (stem + ".png")).string(), m, scale,
                "observation point " + std::to_string(point) + " (" + options.result_file + ")",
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
  out << "  written to " << dir_name
      << ": point-NNN.csv, .sac, .AT2, .png, intensity.csv, response-spectra.csv, "
         "response-spectra.png\n";
}

WaveExit report_failure(std::ostream& err) {
  try {
    throw;
  } catch (const UsageError& e) {
    err << "duvore-wave: " << e.what() << "\n(duvore-wave --help lists the options)\n";
    return WaveExit::bad_usage;
  } catch (const WriteError& e) {
    err << "duvore-wave: " << e.what() << "\n";
    return WaveExit::write_failed;
  } catch (const WaveError& e) {
    err << "duvore-wave: " << e.what() << "\n";
    return WaveExit::bad_input;
  }
}

}  // namespace duvore::wave
