// Feeds arbitrary command lines to the option parsers of both study programs, duvore-ensemble
// and duvore-wave: the bytes are split into arguments at NUL bytes (a command line cannot hold
// one). Beyond the sanitizers, it checks that a parser either returns options within their
// documented ranges or refuses with its own usage error (status 1 for both programs), and that
// the message a program would print, escaped as the programs escape it, holds no control
// character but the line feeds of its own lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ensemble/errors.h"
#include "ensemble/options.h"
#include "fmtio/printable.h"
#include "wave/app.h"
#include "wave/wave_error.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void require_printable(const std::string& message) {
  const std::string printed = duvore::fmtio::printable(message, true);
  for (const char c : printed)
    require(c == '\n' || !duvore::fmtio::has_control_character(std::string(1, c)));
}

void require_positive(const std::optional<double>& v) {
  if (v) require(std::isfinite(*v) && *v > 0);
}

void ensemble_options(const std::vector<std::string>& args) {
  using namespace duvore::ensemble;
  try {
    const Options o = parse_options(args);
    if (o.help) return;
    require(!o.input_file.empty());
    require(o.realizations >= 1 && o.first >= 0);
    require(o.block >= 0);
    require(std::isfinite(o.damping) && o.damping >= 0 && o.damping < 1);
    require_positive(o.highpass);
    require_positive(o.lowpass);
    require_positive(o.vs30);
    if (o.grid) {
      const GridSpec& g = *o.grid;
      for (const double v : {g.xmin, g.xmax, g.dx, g.ymin, g.ymax, g.dy}) require(std::isfinite(v));
      require(g.dx > 0 && g.dy > 0);
    }
    require(!output_folder(o).empty());
  } catch (const Failure& f) {
    require(f.status == Exit::stopped && f.usage);
    require_printable(f.what());
  }
}

void wave_options(const std::vector<std::string>& args) {
  using namespace duvore::wave;
  try {
    const Options o = parse_options(args);
    if (o.help) return;
    require(std::isfinite(o.damping) && o.damping >= 0 && o.damping < 1);
    require_positive(o.highpass);
    require_positive(o.lowpass);
    require_positive(o.vs30);
    if (o.kappa) require(std::isfinite(*o.kappa) && *o.kappa >= 0);
    if (o.highpass && o.lowpass) require(*o.highpass < *o.lowpass);
  } catch (const UsageError& e) {
    std::ostringstream err;
    try {
      throw;
    } catch (...) {
      require(report_failure(err) == WaveExit::bad_usage);
    }
    require_printable(err.str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  ensemble_options(args);
  wave_options(args);
  return 0;
}
