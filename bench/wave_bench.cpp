// Times duvore-wave on a result file of full capacity: 51 observation points and nom = 4096
// (8192 samples per series), all outputs and plots included, and the stages inside it.
// Run from a Release build: build/wave_bench [folder]; the folder (default: a new one under
// the system's temporary folder) is left with the run and the outputs.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "driver/run.h"
#include "wave/app.h"
#include "wave/intensity.h"
#include "wave/response.h"
#include "wave/result_file.h"
#include "wave/waveform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace duvore::wave;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The shipped example, enlarged to full capacity: 8192 samples (nom = 4096) and 51 observation
// points on a 17 x 3 grid around the fault, run through the simulation itself so that the
// series and the plots are those of real output.
void write_full_capacity_input(const fs::path& path) {
  std::ifstream in(fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv");
  std::ostringstream out;
  std::string line;
  bool points = false;
  while (std::getline(in, line)) {
    if (line.rfind("0.01,4096", 0) == 0) line = "0.01,8192,,,,,,";
    if (line.rfind("Number of observation points", 0) == 0) {
      out << line << "\n51,,,,,,,\nNo.,X (m),Y (m),Z (m),,,,\n";
      for (int i = 0; i < 51; ++i)
        out << i + 1 << ',' << -10000 + 2500 * (i % 17) << ',' << 5000 + 10000 * (i / 17)
            << ",0,,,,\n";
      points = true;
      break;
    }
    out << line << '\n';
  }
  if (!points) throw std::runtime_error("the example input has changed its layout");
  std::ofstream(path) << out.str();
}

}  // namespace

int main(int argc, char** argv) try {
  fs::path dir;
  if (argc > 1) {
    dir = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "wave-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  fs::create_directories(dir);
  const fs::path file = dir / "grfault.axyz";
  auto t0 = Clock::now();
  {
    write_full_capacity_input(dir / "varnak2x-in.csv");
    std::istringstream console_in("varnak2x-in.csv\n");
    std::ostringstream console_out, console_err;
    duvore::RunContext ctx(duvore::Console{console_in, console_out, console_err}, dir);
    if (duvore::run(ctx) != duvore::ExitStatus::success) {
      std::cerr << console_err.str();
      return 1;
    }
  }
  const ResultSpectra r = read_result_file(file.string());
  std::printf(
      "result file of the simulation: %d points x %d frequencies, %.1f MB (%.1f s to "
      "simulate, not counted below)\n",
      r.nob, r.nom, static_cast<double>(fs::file_size(file)) / 1e6, since(t0));

  t0 = Clock::now();
  (void)read_result_file(file.string());
  std::printf("read the result file:                          %6.3f s\n", since(t0));

  t0 = Clock::now();
  // The tool's records: tapered, padded to 2 n, integrated from rest (the step of the input).
  const RecordSynthesis synthesis(r.nom, 0.01, {});
  std::vector<Motion> motions;
  motions.reserve(r.nob);
  for (int iob = 0; iob < r.nob; ++iob)
    motions.push_back(synthesis.motion(point_spectra(r, iob, SignConvention::minus_iwt, {})));
  std::printf("time histories (12 series per point, padded):  %6.3f s\n", since(t0));

  t0 = Clock::now();
  const std::vector<double> periods = standard_periods();
  for (const Motion& m : motions) (void)measure_point(m, periods, 0.05);
  std::printf("intensity measures (71 periods, RotD, JMA):    %6.3f s\n", since(t0));

  t0 = Clock::now();
  std::ostringstream console;
  run_wave(parse_options({file.string()}), console);
  std::printf("whole tool, all outputs and plots:             %6.3f s  (outputs in %s)\n",
              since(t0), (dir / "wave").string().c_str());
} catch (const std::exception& e) {
  std::fprintf(stderr, "wave_bench: %s\n", e.what());
  return 1;
}
