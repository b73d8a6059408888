#include "wave/app.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "wave/plot.h"
#include "wave/report.h"
#include "wave/response.h"
#include "wave/waveform.h"

namespace duvore::wave {
namespace fs = std::filesystem;

const char* const kUsage =
    "usage: duvore-wave [options] [RESULT_FILE]\n"
    "Turns the acceleration spectra of a result file (default grfault.axyz) into time\n"
    "histories, intensity measures, response spectra and PNG plots.\n"
    "  --sign changed|not-changed  how the imaginary parts of the file are signed (default:\n"
    "                              read from the run listing)\n"
    "  --listing FILE              the run listing (default: fort.10 beside the result file)\n"
    "  --out DIR                   output folder (default: wave)\n"
    "  --damping Z                 oscillator damping ratio, 0 <= Z < 1 (default 0.05)\n"
    "  --periods T1,T2,...         oscillator periods in s (default 0.01 ... 10)\n"
    "  --no-plots                  write the tables only\n"
    "  -h, --help                  this text\n";

namespace {

double parse_number(const std::string& option, const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw UsageError(option + ": not a number: \"" + text + "\"");
  return v;
}

std::string point_name(int iob) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", iob);
  return buf;
}

std::ofstream open_output(const fs::path& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw WriteError(path.string() + ": cannot write");
  return f;
}

void close_output(std::ofstream& f, const fs::path& path) {
  f.close();
  if (!f) throw WriteError(path.string() + ": write failed");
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
      else if (v == "not-changed")
        o.sign = SignConvention::plus_iwt;
      else
        throw UsageError("--sign: expected changed or not-changed, found \"" + v + "\"");
    } else if (a == "--listing") {
      o.listing = value();
    } else if (a == "--out") {
      o.out_dir = value();
    } else if (a == "--damping") {
      o.damping = parse_number(a, value());
      if (!(o.damping >= 0 && o.damping < 1)) throw UsageError("--damping: need 0 <= Z < 1");
    } else if (a == "--periods") {
      std::stringstream list(value());
      std::string item;
      while (std::getline(list, item, ',')) {
        double t = parse_number(a, item);
        if (!(t > 0)) throw UsageError("--periods: periods must be positive");
        o.periods.push_back(t);
      }
      if (o.periods.empty()) throw UsageError("--periods: no periods given");
    } else if (a == "--no-plots") {
      o.plots = false;
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (have_file) {
      throw UsageError("more than one result file: " + o.result_file + ", " + a);
    } else {
      o.result_file = a;
      have_file = true;
    }
  }
  return o;
}

void run_wave(const Options& options, std::ostream& out) {
  ResultSpectra r = read_result_file(options.result_file);

  SignConvention sign;
  std::string sign_source;
  if (options.sign) {
    sign = *options.sign;
    sign_source = "--sign";
  } else {
    fs::path listing = options.listing.empty()
                           ? fs::path(options.result_file).parent_path() / "fort.10"
                           : fs::path(options.listing);
    if (!fs::exists(listing))
      throw WaveError("cannot tell how the imaginary parts of " + options.result_file +
                      " are signed: no run listing " + listing.string() +
                      "; give --listing or --sign changed|not-changed");
    sign = read_listing_sign(listing.string());
    sign_source = listing.string();
  }

  const std::vector<double> periods = options.periods.empty() ? default_periods() : options.periods;
  const bool plots = options.plots && plots_available();

  const fs::path dir(options.out_dir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw WriteError(options.out_dir + ": cannot create the output folder");

  const TimeGrid grid = time_grid(r.nom, r.dom);
  out << "duvore-wave: " << options.result_file << ": " << r.nob << " point(s), frequencies "
      << r.iom1 << " ... " << r.nom << " x " << r.dom << " rad/s\n"
      << "  signs of imaginary parts: "
      << (sign == SignConvention::minus_iwt ? "changed" : "not changed") << " (" << sign_source
      << ")\n"
      << "  time histories: " << grid.n << " samples, dt = " << std::setprecision(7) << grid.dt
      << " s, period " << grid.n * grid.dt << " s\n";
  if (options.plots && !plots) out << "  built without PLplot: no plots\n";

  const fs::path measures_path = dir / "intensity.csv";
  const fs::path response_path = dir / "response-spectra.csv";
  std::ofstream measures = open_output(measures_path);
  std::ofstream response = open_output(response_path);
  write_measures_header(measures);
  write_response_header(response);

  for (int iob = 0; iob < r.nob; ++iob) {
    const int point = iob + 1;
    const Motion m = point_motion(r, iob, sign);

    const fs::path wave_path = dir / ("wave-" + point_name(point) + ".csv");
    std::ofstream wave = open_output(wave_path);
    write_motion_csv(wave, m);
    close_output(wave, wave_path);

    std::array<ComponentMeasures, 3> im;
    for (int c = 0; c < 3; ++c) im[c] = measure(m, c);
    write_measures_rows(measures, point, im);

    std::array<std::vector<OscillatorPeak>, 3> peaks;
    std::array<std::vector<double>, 3> psa;
    for (int c = 0; c < 3; ++c)
      for (double t : periods) {
        peaks[c].push_back(oscillator_peak(m.acc[c], grid.dt, t, options.damping));
        psa[c].push_back(peaks[c].back().psa);
      }
    write_response_rows(response, point, options.damping, periods, peaks);

    if (plots) {
      const std::string title = "point " + std::to_string(point);
      plot_motion((dir / ("wave-" + point_name(point) + ".png")).string(), m, title);
      plot_response((dir / ("response-" + point_name(point) + ".png")).string(), periods, psa,
                    options.damping, title);
    }
    out << "  point " << point << ": PGA x, y, z = " << std::setprecision(4) << im[0].pga.value
        << ", " << im[1].pga.value << ", " << im[2].pga.value << " m/s2\n";
  }
  close_output(measures, measures_path);
  close_output(response, response_path);
  out << "  written to " << options.out_dir << ": wave-NNN.csv, intensity.csv, response-spectra.csv"
      << (plots ? ", wave-NNN.png, response-NNN.png" : "") << "\n";
}

WaveExit report_failure(std::ostream& err) {
  try {
    throw;
  } catch (const UsageError& e) {
    err << "duvore-wave: " << e.what() << "\n" << kUsage;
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
