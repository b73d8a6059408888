// Times the synthesis on a model of realistic size (not a test): the straightforward Green's
// function alone, the straightforward sums (reference_sums, one thread, on nom / 16
// frequencies), then the whole hkqvw as it runs, with its threads (OMP_NUM_THREADS).
// Usage: green_bench [nom nob nf], full capacity by default.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "fmtio/run_context.h"
#include "green/green.h"
#include "green/hkqvw.h"
#include "green/synthesize.h"

namespace {

using duvore::cplx;

duvore::Model bench_model(int nom, int nob, int nf) {
  duvore::Model m;
  m.strc = {2.7, 6000, 100, 0.5, 3464, 50, 0.5};
  m.freq = {2 * 3.14159265358979 / 81.92, 1, nom};
  m.iflt.nf = nf;
  m.iflt.nl = nf;
  m.iflt.nw = 1;
  m.iflt.nd = 4;
  m.flt.strike = 0.3;
  m.flt.dip = 0.9;
  m.flt.sublength = 2000;
  m.flt.subwidth = 2000;
  m.flt.tlc = 0.3;
  m.flt.resize(nf);
  for (int is = 0; is < nf; ++is) {
    m.flt.rake[is] = 0.4;
    m.flt.slip[is] = 1;
    m.flt.xs[is] = 2000.0 * is;
    m.flt.zs[is] = 5000;
    m.flt.tdelay[is] = 0.5 * is;
  }
  m.obs.nob = nob;
  m.obs.resize(nob);
  for (int iob = 0; iob < nob; ++iob) {
    m.obs.xob[iob] = 1000.0 * iob;
    m.obs.yob[iob] = 15000;
  }
  m.radiation.ftr1 = 1;
  m.radiation.ftr2 = 3;
  return m;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int nom = argc > 3 ? std::atoi(argv[1]) : 4096;
  const int nob = argc > 3 ? std::atoi(argv[2]) : 51;
  const int nf = argc > 3 ? std::atoi(argv[3]) : 203;
  const duvore::Model m = bench_model(nom, nob, nf);

  const duvore::GreenSetup setup(m);
  const long evaluations = 1000000;
  cplx sink = 0;
  auto start = std::chrono::steady_clock::now();
  for (long n = 0; n < evaluations; ++n) {
    const double f = 0.01 + 1e-2 * static_cast<double>(n % 1000);
    const double r = 10000 + static_cast<double>(n % 777);
    sink +=
        duvore::full_space_green(setup, 2 * setup.pai * f, f, r, {0.48, 0.64, 0.6}, 0.9, 0.4).gx;
  }
  const double green_seconds = seconds_since(start);
  std::printf("full_space_green: %.0f ns per evaluation (checksum %g)\n",
              1e9 * green_seconds / evaluations, std::abs(sink));

  {
    duvore::Model few = m;
    few.freq.nom = std::max(1, nom / 16);
    duvore::Arrays a;
    a.allocate(few.freq.nom, nf, nob);
    for (int set = 0; set < 2; ++set)
      for (int is = 0; is < nf; ++is)
        for (int k = 0; k <= few.freq.nom; ++k) a.frate(k, is, set) = cplx(1, 0.1 * k);
    start = std::chrono::steady_clock::now();
    duvore::reference_sums(few, a, duvore::observation_points(few), a);
    const double seconds = seconds_since(start);
    std::printf("reference_sums nom %d, nob %d, nf %d: %.3f s, %.0f ns per sub-fault term\n",
                few.freq.nom, nob, nf, seconds,
                1e9 * seconds / (static_cast<double>(few.freq.nom) * nob * nf));
  }

  duvore::Arrays a;
  a.allocate(nom, nf, nob);
  for (int set = 0; set < 2; ++set)
    for (int is = 0; is < nf; ++is)
      for (int k = 0; k <= nom; ++k) a.frate(k, is, set) = cplx(1, 0.1 * k);
  const auto folder = std::filesystem::temp_directory_path() / "duvore-green-bench";
  std::filesystem::create_directories(folder);
  std::istringstream in;
  std::ostringstream out;
  {
    duvore::RunContext ctx(duvore::Console{in, out, std::cerr}, folder);
    start = std::chrono::steady_clock::now();
    duvore::hkqvw(ctx, m, a, a);
  }
  const double sum_seconds = seconds_since(start);
  std::filesystem::remove_all(folder);
  std::printf("hkqvw nom %d, nob %d, nf %d: %.3f s, %.0f ns per sub-fault term\n", nom, nob, nf,
              sum_seconds, 1e9 * sum_seconds / (static_cast<double>(nom) * nob * nf));
  return 0;
}
