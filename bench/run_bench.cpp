// Times whole runs of duvore2013 (not a test: it prints figures). For three model sizes whose
// synthesis work nom * nob * nf grows eightfold from one to the next, the largest at full
// capacity, and for the shipped example, it prints
//   - the wall time of each stage, from a run in this process through the driver's stage hook;
//   - the wall time and peak resident memory of the executable itself in a child process, from
//     its start to its closing line with every file written.
// Usage: run_bench [repetitions] (default 3; the best and the median are printed). Threads
// follow OMP_NUM_THREADS, as in the program.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"

#ifndef DUVORE_EXECUTABLE
#error "DUVORE_EXECUTABLE must name the program to time"
#endif
#ifndef DUVORE_SOURCE_DIR
#error "DUVORE_SOURCE_DIR must name the source tree"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Size {
  const char* name;
  int nom;     // frequencies; nt = 2 nom samples of 0.01 s
  int nl, nw;  // sub-faults along strike and dip
  int nob;     // observation points
  int niter;   // source-function iterations
};

// A Mw 7 class thrust with slips, rakes and points varied so that nothing is symmetric, Q rising
// with frequency above 1 Hz, the complete Green's function and the Boore envelope.
std::string input_text(const Size& s) {
  std::ostringstream t;
  const int nf = s.nl * s.nw;
  t << "Benchmark input\nTime step, samples\n0.01," << 2 * s.nom << "\nMinimum period\n0.02\n";
  t << "Medium\nheading\n2.7,6000,100,0.7,3500,100,0.7\nFault\nheading\n";
  t << 2000 * s.nl << "," << 2000 * s.nw << "," << s.nl << "," << s.nw << ",4\n";
  t << "Rupture\n0,30,70,2800,0.1,13\nHypocentre\n" << 1000 * s.nl << ",0,10000\n";
  t << "Origin\n0,0,15000\nSub-faults\n";
  for (int j = 0; j < nf; ++j)
    t << j + 1 << "," << 0.5 + 0.01 * (j % 17) << "," << 150 + j % 7 << ",30,1.0,6.0,2.0\n";
  t << "heading\nPhases\n0.5," << s.niter << ",321\nheading\nRadiation\n1.0,3.0\n";
  t << "heading\nF-function\n0,0.6\nheading\nChoices\n0,1,5.8,15000\nheading\nSign\n1\n";
  t << "heading\nPoints\n" << s.nob << "\nheading\n";
  for (int j = 0; j < s.nob; ++j)
    t << j + 1 << "," << -10000 + 1700 * j << "," << 5000 + 900 * (j % 9) << ",0\n";
  return t.str();
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "duvore-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Stage times of one run in this process, in stage order, and the whole run.
struct StageTimes {
  std::vector<std::pair<std::string, double>> stages;
  double total = 0;
};

StageTimes run_in_process(const fs::path& folder) {
  StageTimes times;
  std::istringstream in("varnak2x-in.csv\n");
  std::ostringstream out, err;
  const Clock::time_point t0 = Clock::now();
  Clock::time_point last = t0;
  {
    duvore::RunContext ctx(duvore::Console{in, out, err}, folder);
    ctx.stage_done = [&](const char* stage) {
      const Clock::time_point now = Clock::now();
      times.stages.emplace_back(stage, std::chrono::duration<double>(now - last).count());
      last = now;
    };
    if (duvore::run(ctx) != duvore::ExitStatus::success) {
      std::fprintf(stderr, "the run failed:\n%s\n", err.str().c_str());
      std::exit(1);
    }
  }
  times.total = seconds_since(t0);
  return times;
}

struct ProcessFigures {
  double wall = 0;     // s
  double cpu = 0;      // user + system time of the child (s), less sensitive to other load
  long maxrss_kb = 0;  // peak resident set of the child
};

// Runs the executable in `folder` with the input name on standard input and its console output
// discarded; the peak memory is the child's own (wait4), not this process's.
ProcessFigures run_child(const fs::path& folder, const std::string& input_name) {
  const fs::path answer = folder / "console-input.txt";
  std::ofstream(answer) << input_name << "\n";
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(answer.c_str(), O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(DUVORE_EXECUTABLE, DUVORE_EXECUTABLE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", DUVORE_EXECUTABLE, folder.c_str());
    std::exit(1);
  }
  const auto tv = [](const timeval& t) { return t.tv_sec + 1e-6 * t.tv_usec; };
  return {seconds_since(t0), tv(usage.ru_utime) + tv(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// Runs the input varnak2x-in.csv of `folder` `repetitions` times both ways and prints the
// figures.
void bench_folder(const fs::path& folder, int repetitions) {
  std::map<std::string, std::vector<double>> stage_times;
  std::vector<std::string> order;
  std::vector<double> totals, walls, cpus;
  long maxrss = 0;
  for (int r = 0; r < repetitions; ++r) {
    const StageTimes t = run_in_process(folder);
    for (const auto& [name, time] : t.stages) {
      if (r == 0) order.push_back(name);
      stage_times[name].push_back(time);
    }
    totals.push_back(t.total);
    const ProcessFigures p = run_child(folder, "varnak2x-in.csv");
    walls.push_back(p.wall);
    cpus.push_back(p.cpu);
    maxrss = std::max(maxrss, p.maxrss_kb);
  }
  const auto row = [](const char* name, const std::vector<double>& v) {
    std::printf("  %-38s %9.3f %9.3f\n", name, *std::min_element(v.begin(), v.end()), median(v));
  };
  std::printf("  %-38s %9s %9s\n", "stage (in process)", "best s", "median s");
  for (const auto& name : order) row(name.c_str(), stage_times[name]);
  row("whole run (in process)", totals);
  row("whole process (executable)", walls);
  row("CPU time, all threads (executable)", cpus);
  std::printf("  %-38s %9.1f MB\n", "peak resident memory (executable)", maxrss / 1024.0);
}

void bench_size(const Size& s, int repetitions) {
  const int nf = s.nl * s.nw;
  std::printf("\n%s: nom %d, nt %d, nf %d (%d x %d), nob %d, niter %d; nom*nob*nf = %.4g\n", s.name,
              s.nom, 2 * s.nom, nf, s.nl, s.nw, s.nob, s.niter,
              static_cast<double>(s.nom) * s.nob * nf);
  TempFolder folder;
  std::ofstream(folder.path() / "varnak2x-in.csv") << input_text(s);
  bench_folder(folder.path(), repetitions);
}

void bench_example(int repetitions) {
  std::printf("\nshipped example examples/varnak2x-in.csv (nom 2048, nf 32, nob 3, niter 5)\n");
  TempFolder folder;
  fs::copy_file(fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv",
                folder.path() / "varnak2x-in.csv");
  bench_folder(folder.path(), repetitions);
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* threads = std::getenv("OMP_NUM_THREADS");
  std::printf("machine: %s, %ld logical CPUs, OMP_NUM_THREADS=%s, %d repetitions\n",
              machine().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), threads ? threads : "(unset)",
              repetitions);
  // The synthesis work nom * nob * nf grows by 8 from one size to the next.
  const Size sizes[] = {{"small", 1024, 10, 5, 13, 10},
                        {"medium", 2048, 25, 4, 26, 10},
                        {"full capacity", 4096, 29, 7, 51, 10}};
  for (const Size& s : sizes) bench_size(s, repetitions);
  bench_example(repetitions);
  return 0;
}
