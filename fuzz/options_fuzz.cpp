// Feeds arbitrary command lines to the option parsers of both study programs, duvore-ensemble
// and duvore-wave: the bytes are split into arguments at NUL bytes (a command line cannot hold
// one). Beyond the sanitizers, it checks that a parser either returns options within their
// documented ranges or refuses with its own usage error (status 1 for both programs), and that
// the message a program prints for it (duvore::report_failure) holds no control character but
// the line feeds of its own lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ensemble/options.h"
#include "fmtio/failure.h"
#include "fmtio/printable.h"
#include "wave/app.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// What a program prints for a failure: no control character but the line feeds of its lines.
void require_printable(const std::string& printed) {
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
  } catch (const duvore::Failure& f) {
    require(f.status == duvore::ExitStatus::stopped && f.usage);
    std::ostringstream err;
    require(duvore::report_failure("duvore-ensemble", f, err) == duvore::ExitStatus::stopped);
    require_printable(err.str());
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
  } catch (const duvore::Failure& f) {
    require(f.status == duvore::ExitStatus::stopped && f.usage);
    std::ostringstream err;
    require(duvore::report_failure("duvore-wave", f, err) == duvore::ExitStatus::stopped);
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
