// Times the moment-rate stage at full capacity: 8192 samples of 0.01 s (nom = 4096), 203
// sub-faults, 10 iterations, in a temporary folder. Not a test: prints the wall time of each
// repetition. Usage: source_bench [repetitions] (threads from OMP_NUM_THREADS).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "fmtio/run_context.h"
#include "model/model.h"
#include "model/tables.h"
#include "output/source_files.h"

namespace {

duvore::Model full_model() {
  duvore::Model m;
  const int nf = duvore::Capacities::mfl;
  m.ntime.nt = 8192;
  m.time = {0.01, 0.02};
  m.freq = {8.0 * std::atan(1.0) / (8192 * 0.01), 1, 4096};
  m.iflt.nf = nf;
  m.iflt.nl = 29;
  m.iflt.nw = 7;
  m.iflt.nef = 1;
  m.flt.resize(nf);
  for (int j = 0; j < nf; ++j) {
    const auto i = static_cast<std::size_t>(j);
    m.flt.fc[i] = 0.5 + 0.01 * j;
    m.flt.fmax[i] = 10.0;
    m.flt.fmaxpow[i] = 2.0;
    m.flt.slip[i] = 1.0;
  }
  m.smjmw = {6.0, 6.0, 5.0, 20000.0};
  m.obs.resize(1);
  m.obs.nob = 1;
  m.nboore = {10, 1, 0};
  m.radiation.fphase = 1.0;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "duvore-source-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  int threads = 1;
#ifdef _OPENMP
  threads = omp_get_max_threads();
#endif
  std::printf("source stage: nt 8192, nom 4096, 203 sub-faults, niter 10, %d thread(s)\n", threads);
  for (int r = 0; r < repetitions; ++r) {
    duvore::Model m = full_model();
    std::istringstream in;
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    {
      duvore::RunContext ctx(duvore::Console{in, out, err}, folder);
      const duvore::SourceFunctions sources = duvore::source(ctx, m, m.smjmw.smj);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("  run %d: %.3f s\n", r + 1, elapsed.count());
  }
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
  std::printf("  side files: %.1f MB\n", static_cast<double>(bytes) / 1e6);
  std::filesystem::remove_all(folder);
  return 0;
}
