// Times duvore-ensemble (not a test: it prints figures).
//
// 1. Where the time of a task goes, in this process through the library: one realization's
//    fault model and source functions, then per block of sites the synthesis (with the
//    result-file rounding) and the intensity measures, for the shipped example (nom 2048,
//    32 sub-faults) and at full capacity (nom 4096, 203 sub-faults); then the steps of a site's
//    measures on one thread with --highpass 0.1 (the record, the oscillators with their RotD,
//    the rest).
// 2. Whole runs of the executable in a child process on a grid of sites at z = 0: wall time,
//    CPU time and peak resident memory (wait4), and the throughput in site-realizations per
//    second of wall time and per second of CPU time (all threads; on a machine shared with
//    other work the wall time says more about the other work). Runs of 1,000 and 10,000 sites at
//    the same block size show that memory is bounded by the blocks in flight, not by the number of
//    sites; runs with other block sizes show what a block costs.
// Usage: ensemble_bench [quick] ("quick" leaves out the 10,000-site run). Threads follow
// OMP_NUM_THREADS, as in the program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ensemble/measures.h"
#include "ensemble/seeds.h"
#include "ensemble/simulation_link.h"
#include "ensemble/sites.h"
#include "wave/intensity.h"
#include "wave/jma.h"
#include "wave/oscillator_bank.h"
#include "wave/response.h"
#include "wave/time_step.h"

#ifndef DUVORE_ENSEMBLE_EXECUTABLE
#error "DUVORE_ENSEMBLE_EXECUTABLE must name the program to time"
#endif
#ifndef DUVORE_SOURCE_DIR
#error "DUVORE_SOURCE_DIR must name the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace duvore::ensemble;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped example, and a full-capacity variant of it: 29 x 7 = 203 sub-faults and
// nt = 8192 samples (nom 4096), 10 iterations.
std::string full_capacity(std::string text) {
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
      std::fprintf(stderr, "ensemble_bench: the example lacks \"%s\"\n", from.c_str());
      std::exit(1);
    }
    text.replace(at, from.size(), to);
  };
  replace("0.01,4096", "0.01,8192");
  replace("30000,15000,8,4,4", "29000,14000,29,7,4");
  replace("0.5,5,321", "0.5,10,321");
  // The sub-fault table: 203 rows in place of 32.
  const std::size_t start = text.find("\n1,0.33,180,30");
  const std::size_t end = text.find("\nRandom phases");
  std::ostringstream rows;
  for (int j = 1; j <= 203; ++j)
    rows << "\n"
         << j << "," << (j % 29 > 10 && j % 29 < 20 ? "1.1" : "0.33") << ",180,30,1.0,6.0,2.0,,";
  text.replace(start, end - start, rows.str());
  return text;
}

struct Stages {
  double realize = 0, spectra = 0, measures = 0;
  int sites = 0;
};

// One realization and `blocks` blocks of `block` sites on a ring around the fault.
Stages time_stages(const fs::path& input, int block, int blocks) {
  std::ostringstream warnings;
  const Simulation sim(input.string(), warnings);
  const ScenarioFacts& f = sim.facts();
  const Measurer measurer(duvore::wave::Corrections{}, 0.05, f.listing, f.nom,
                          as_result_dom(f.dom));
  Stages s;
  auto t0 = Clock::now();
  const RealizationPtr r = sim.realize(1, realization_seeds(f.seeds, 1, f.draws_per_realization));
  s.realize = seconds_since(t0);
  std::vector<double> values;
  for (int b = 0; b < blocks; ++b) {
    std::vector<Site> sites;
    for (int i = 0; i < block; ++i) {
      const double a = 0.1 + 6.2 * (b * block + i) / (blocks * block);
      sites.push_back({"s", 15000 + 25000 * std::cos(a), 25000 * std::sin(a), 0, {}});
    }
    t0 = Clock::now();
    const duvore::wave::ResultSpectra spectra = sim.spectra(*r, sites);
    s.spectra += seconds_since(t0);
    t0 = Clock::now();
    measurer.measure(spectra, values);
    s.measures += seconds_since(t0);
    s.sites += block;
  }
  return s;
}

struct MeasureSteps {
  double record = 0, oscillators = 0, rest = 0;
  int sites = 0;
};

// The steps of the measures of `count` sites on one thread, as Measurer takes them, with a
// 0.1 Hz high-pass: the record (the corrected acceleration, velocity, displacement and JMA
// series), the oscillators of the response spectrum with their RotD, and the rest (the peaks,
// the RotD of the three time histories, the JMA intensity).
MeasureSteps time_measure_steps(const fs::path& input, int count) {
  namespace wave = duvore::wave;
  std::ostringstream warnings;
  const Simulation sim(input.string(), warnings);
  const ScenarioFacts& f = sim.facts();
  wave::Corrections corrections;
  corrections.highpass = 0.1;
  wave::ResultSpectra grid;
  grid.nom = f.nom;
  grid.dom = as_result_dom(f.dom);
  const double dt = wave::exact_time_step(grid, f.listing).dt;
  const wave::RecordSynthesis synthesis(f.nom, dt, corrections);
  const wave::OscillatorBank bank(dt, wave::standard_periods(), 0.05);
  const RealizationPtr r = sim.realize(1, realization_seeds(f.seeds, 1, f.draws_per_realization));
  std::vector<Site> sites;
  for (int i = 0; i < count; ++i) {
    const double a = 0.1 + 6.2 * i / count;
    sites.push_back({"s", 15000 + 25000 * std::cos(a), 25000 * std::sin(a), 0, {}});
  }
  const wave::ResultSpectra spectra = sim.spectra(*r, sites);
  wave::RecordWorkspace ws = synthesis.workspace();
  wave::Motion m;
  wave::OscillatorWorkspace oscillators;
  std::vector<wave::RotD> psa;
  MeasureSteps s;
  double sink = 0;
  for (int iob = 0; iob < spectra.nob; ++iob) {
    wave::load_point_spectra(spectra, iob, ws);
    auto t0 = Clock::now();
    synthesis.motion_into(ws, m);
    s.record += seconds_since(t0);
    t0 = Clock::now();
    bank.psa_rotd(m.acc[0], m.acc[1], oscillators, psa);
    s.oscillators += seconds_since(t0);
    t0 = Clock::now();
    for (const auto* series : {&m.acc, &m.vel, &m.disp}) {
      for (const std::vector<double>& c : *series) sink += wave::peak(c);
      sink += wave::rotd((*series)[0], (*series)[1]).rotd50;
    }
    sink += wave::jma_level(m.jma[0], m.jma[1], m.jma[2], m.grid.dt);
    s.rest += seconds_since(t0);
    ++s.sites;
  }
  if (!(sink == sink)) std::printf("(a NaN among the measures)\n");
  return s;
}

struct Child {
  double wall = 0, cpu = 0;
  long maxrss_kb = 0;
};

double tv(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

Child run_ensemble(const fs::path& folder, const std::vector<std::string>& args) {
  std::fflush(stdout);  // the child must not write this process's buffered lines again
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DUVORE_ENSEMBLE_EXECUTABLE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DUVORE_ENSEMBLE_EXECUTABLE, argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "ensemble_bench: the run failed\n");
    std::exit(1);
  }
  return {seconds_since(t0), tv(usage.ru_utime) + tv(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "quick";
  const fs::path folder =
      fs::temp_directory_path() / ("ensemble-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string example =
      read_text(fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv");
  std::ofstream(folder / "example.csv") << example;
  std::ofstream(folder / "full.csv") << full_capacity(example);
  const char* threads = std::getenv("OMP_NUM_THREADS");
  std::printf("duvore-ensemble benchmark (OMP_NUM_THREADS=%s)\n\n", threads ? threads : "unset");

  std::printf("Where a task's time goes (one realization, blocks of 64 sites):\n");
  std::printf("  %-44s %10s %12s %12s %12s %22s\n", "scenario", "sources s", "synthesis s",
              "measures s", "ms per site", "share: src/syn/meas %");
  for (const auto& [name, file, blocks] :
       {std::tuple{"example: nom 2048, 32 sub-faults", "example.csv", 4},
        std::tuple{"full capacity: nom 4096, 203 sub-faults", "full.csv", 2}}) {
    const Stages s = time_stages(folder / file, 64, blocks);
    const double all = s.realize + s.spectra + s.measures;
    std::printf("  %-44s %10.2f %12.2f %12.2f %12.1f %10.0f/%.0f/%.0f\n", name, s.realize,
                s.spectra, s.measures, 1000 * (s.spectra + s.measures) / s.sites,
                100 * s.realize / all, 100 * s.spectra / all, 100 * s.measures / all);
  }

  std::printf("\nThe steps of a site's measures (one thread, --highpass 0.1, 32 sites):\n");
  std::printf("  %-44s %10s %12s %12s %12s %22s\n", "scenario", "record ms", "oscill. ms",
              "rest ms", "ms per site", "share: rec/osc/rest %");
  for (const auto& [name, file] : {std::pair{"example: 4096 samples", "example.csv"},
                                   std::pair{"full capacity: 8192 samples", "full.csv"}}) {
    const MeasureSteps s = time_measure_steps(folder / file, 32);
    const double all = s.record + s.oscillators + s.rest;
    std::printf("  %-44s %10.2f %12.2f %12.2f %12.2f %10.0f/%.0f/%.0f\n", name,
                1000 * s.record / s.sites, 1000 * s.oscillators / s.sites, 1000 * s.rest / s.sites,
                1000 * all / s.sites, 100 * s.record / all, 100 * s.oscillators / all,
                100 * s.rest / all);
  }

  std::printf("\nWhole runs on a grid at z = 0 (the example scenario, one realization):\n");
  std::printf("  %-30s %8s %9s %9s %12s %12s\n", "sites x realizations, block", "wall s", "CPU s",
              "peak MB", "site-real./s", "per CPU s");
  struct Run {
    const char* grid;
    int sites;
    const char* block;
    int realizations = 1;
    bool highpass = false;  // --highpass 0.1
  };
  std::vector<Run> runs = {{"-20000,50000,7000,-25000,25000,5500", 110, "64"},
                           {"-20000,50000,2250,-25000,25000,1600", 1024, "64"},
                           {"-20000,50000,2250,-25000,25000,1600", 1024, "16"},
                           {"-20000,50000,2250,-25000,25000,1600", 1024, "256"}};
  // The figure of record: 200 sites x 5 realizations with a 0.1 Hz high-pass.
  runs.push_back({"-20000,37000,3000,-25000,20000,5000", 200, "64", 5, true});
  if (!quick) runs.push_back({"-20000,50000,707,-25000,25000,505", 10000, "64"});
  for (const Run& r : runs) {
    const std::string out = "out-" + std::to_string(r.sites) + "-" + r.block + "-" +
                            std::to_string(r.realizations) + (r.highpass ? "-hp" : "");
    std::vector<std::string> args = {"example.csv",
                                     "--grid",
                                     r.grid,
                                     "--block",
                                     r.block,
                                     "--realizations",
                                     std::to_string(r.realizations),
                                     "-o",
                                     out};
    if (r.highpass) args.insert(args.end(), {"--highpass", "0.1"});
    const Child c = run_ensemble(folder, args);
    const std::string table = read_text(folder / out / "sites.csv");
    const long sites = static_cast<long>(std::count(table.begin(), table.end(), '\n')) - 1;
    const double n = static_cast<double>(sites) * r.realizations;
    char label[64];
    std::snprintf(label, sizeof label, "%ld x %d%s, block %s", sites, r.realizations,
                  r.highpass ? " hp 0.1" : "", r.block);
    std::printf("  %-30s %8.1f %9.1f %9.1f %12.1f %12.1f\n", label, c.wall, c.cpu,
                c.maxrss_kb / 1024.0, n / c.wall, n / c.cpu);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
