// Byte-identical outputs for any thread count, block size and number of MPI processes, restarts
// after a kill, a failed task, and a second run into the same folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

#include "core/simulation.h"
#include "ensemble/process.h"
#include "gmpe/geometry.h"
#include "gmpe/model.h"
#include "wave/comparison.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

// The shipped example on a shorter grid (nt 1024, so nom 512) at eleven sites over three
// realizations: 33 tasks with --block 1. The reference run uses the defaults.
class EnsembleDistribution : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream sites;
    sites << "name,x,y,z,vs30\n";
    for (int i = 0; i < 11; ++i)
      sites << "S" << i << "," << -5000 + 4000 * i << "," << 3000 + 1500 * (i % 4) << ",0,"
            << 300 + 40 * i << "\n";
    study = std::make_unique<ReferenceStudy>(1024, sites.str());
    const Outcome r = run_in(study->dir(), ensemble_command(args("reference")));
    ASSERT_EQ(r.status, 0) << r.err;
    study->keep_reference("reference");
  }
  static void TearDownTestSuite() { study.reset(); }

  static std::string args(const std::string& out) {
    return "in.csv --sites sites.csv --realizations 3 --first 2 --highpass 0.1 --gmpe --vs30 500 "
           "-o " +
           out;
  }
  static fs::path path(const std::string& name) { return study->path(name); }

  static void expect_reference(const std::string& out) { study->expect_reference(out); }

  // The processes of session `sid` (mpirun places every rank in a process group of its own,
  // but they stay in the session of the job).
  static std::vector<pid_t> session_members(pid_t sid) {
    std::vector<pid_t> members;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = read_file(e.path() / "stat");
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 1));
      std::string state;
      long ppid = 0, pgrp = 0, session = 0;
      if (fields >> state >> ppid >> pgrp >> session && session == sid && state != "Z")
        members.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return members;
  }

  // Starts `command` in a session of its own and kills every process of it (kill -9 of the
  // whole job) once `parts` part files are committed. Returns whether it was killed before it
  // finished.
  static bool run_and_kill(const std::string& command, const std::string& out, int parts) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      const std::string line =
          "cd '" + study->dir().string() + "' && " + command + " >/dev/null 2>&1";
      ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    bool killed = false;
    for (int i = 0; i < 30000 && !killed; ++i) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) return false;
      int committed = 0;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(path(out) / "parts", ec))
        if (e.path().filename().string().ends_with(".part")) ++committed;
      if (committed >= parts) {
        for (int round = 0; round < 500; ++round) {
          const std::vector<pid_t> members = session_members(child);
          if (members.empty()) break;
          for (const pid_t p : members) ::kill(p, SIGKILL);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        killed = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return killed;
  }

  static std::unique_ptr<ReferenceStudy> study;
};

std::unique_ptr<ReferenceStudy> EnsembleDistribution::study;

// The residual table of the reference run against the library called directly: the models'
// medians and sigmas at each site's distances and Vs30, the simulated value as the geometric
// mean over the realizations of the measure in the model's component (statistics.csv for
// RotD50; the larger of x and y from intensity-measures.csv for the larger horizontal).
TEST_F(EnsembleDistribution, GmpeResidualsAgreeWithTheModels) {
  std::ostringstream warnings;
  const wave::GmpeScenario g = wave::gmpe_scenario(read_scenario(path("in.csv"), warnings));
  const auto models = gmpe::comparison_models();
  const auto sites = csv_rows(path("sites.csv"));
  const auto table = csv_rows(path("reference") / "gmpe-residuals.csv");
  const auto stats = csv_rows(path("reference") / "statistics.csv");
  const auto measures = csv_rows(path("reference") / "intensity-measures.csv");
  ASSERT_EQ(table.front().back(), "mean_residual(ln)");
  auto near = [](double a, double b) { return std::abs(a - b) <= 2e-6 * std::abs(b); };
  int checked = 0;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto& row = table[i];
    ASSERT_EQ(row.size(), 17U);
    const std::size_t site = std::stoul(row[0]);
    const auto& s = sites.at(site + 1);
    gmpe::Site at;
    at.distances = gmpe::distances(g.plane, {std::stod(s[1]), std::stod(s[2]), std::stod(s[3])});
    at.vs30 = std::stod(s[4]);
    EXPECT_TRUE(near(std::stod(row[3]), at.distances.rrup)) << row[3];
    const std::string& name = row[7];
    if (name == "PSA" && std::stod(row[8]) != 1.0) continue;
    const gmpe::Measure m = {name == "PGA"   ? gmpe::Quantity::pga
                             : name == "PGV" ? gmpe::Quantity::pgv
                                             : gmpe::Quantity::psa,
                             name == "PSA" ? 1.0 : 0.0};
    const auto model = std::find_if(models.begin(), models.end(),
                                    [&](const auto& x) { return x->name() == row[10]; });
    ASSERT_NE(model, models.end()) << row[10];
    const gmpe::Prediction p = (*model)->predict(g.earthquake, at, m);
    const std::string unit = m.quantity == gmpe::Quantity::pgv ? "(m/s)" : "(m/s2)";
    EXPECT_EQ(row[9], unit.substr(1, unit.size() - 2));
    EXPECT_TRUE(near(std::stod(row[13]), p.median)) << row[13];
    EXPECT_TRUE(near(std::stod(row[14]), p.sigma)) << row[14];
    double simulated = 0;
    if ((*model)->component() == gmpe::Component::rotd50) {
      std::string column = name == "PSA" ? std::string("PSA-RotD50-1.0s") : name + "-RotD50";
      column += unit;
      for (const auto& r : stats)
        if (r[0] == row[0] && r[2] == column) simulated = std::stod(r[3]);
    } else {
      const auto& head = measures.front();
      std::string column = name;
      column.append("-x").append(unit);
      const auto x =
          static_cast<std::size_t>(std::find(head.begin(), head.end(), column) - head.begin());
      double sum = 0;
      int n = 0;
      for (std::size_t k = 1; k < measures.size(); ++k)
        if (measures[k][1] == row[0]) {
          sum += std::log(std::max(std::stod(measures[k][x]), std::stod(measures[k][x + 1])));
          ++n;
        }
      ASSERT_EQ(n, 3);
      simulated = std::exp(sum / n);
    }
    ASSERT_GT(simulated, 0) << row[0] << " " << name;
    EXPECT_TRUE(near(std::stod(row[12]), simulated)) << row[12] << " " << simulated;
    const double residual = std::log(simulated / p.median);
    EXPECT_NEAR(std::stod(row[15]), residual, 1e-5);
    EXPECT_NEAR(std::stod(row[16]), residual, 1e-5);
    ++checked;
  }
  EXPECT_EQ(checked, 11 * 5);  // BSSA14 PGA, PGV, PSA(1 s); SM99 PGA, PGV
  const std::string run = read_file(path("reference") / "run.json");
  EXPECT_NE(run.find("\"gmpe\": true, \"vs30\": 500"), std::string::npos);
  EXPECT_TRUE(fs::exists(path("reference") / "gmpe-bias.png"));
}

TEST_F(EnsembleDistribution, SameBytesForAnyThreadCountAndBlock) {
  const struct {
    const char* threads;
    const char* block;
  } runs[] = {{"1", "1"}, {"2", "4"}, {"3", "64"}};
  for (const auto& r : runs) {
    const std::string out = std::string("threads-") + r.threads + "-block-" + r.block;
    const Outcome o = run_in(study->dir(), std::string("OMP_NUM_THREADS=") + r.threads + " " +
                                               ensemble_command(args(out) + " --block " + r.block));
    ASSERT_EQ(o.status, 0) << o.err;
    expect_reference(out);
  }
}

// --fit-kappa: its tables, the sigma split and everything else the same to the byte for one
// thread and blocks of one site, and for two processes (or threads, without MPI); the
// full-space warning and table line only without --free-surface.
TEST_F(EnsembleDistribution, KappaFitSameBytesForAnyDivision) {
  const std::string extra = " --fit-kappa --free-surface";
  const Outcome a =
      run_in(study->dir(),
             "OMP_NUM_THREADS=1 " + ensemble_command(args("kappa-a") + extra + " --block 1"));
  ASSERT_EQ(a.status, 0) << a.err;
#ifdef DUVORE_MPIEXEC
  const std::string second =
      "OMP_NUM_THREADS=1 " + mpi_command(2, args("kappa-b") + extra + " --block 4");
#else
  const std::string second =
      "OMP_NUM_THREADS=2 " + ensemble_command(args("kappa-b") + extra + " --block 4");
#endif
  const Outcome b = run_in(study->dir(), second);
  ASSERT_EQ(b.status, 0) << b.err;
  const auto first = folder_contents(path("kappa-a"));
  EXPECT_EQ(first, folder_contents(path("kappa-b")));
  for (const char* name : {"gmpe-kappa.csv", "gmpe-kappa-search.csv", "gmpe-sigma.csv"})
    EXPECT_TRUE(first.contains(name)) << name;
  EXPECT_NE(a.out.find("--fit-kappa: kappa0 = "), std::string::npos) << a.out;
  EXPECT_EQ(a.err.find("free-surface"), std::string::npos) << a.err;
  EXPECT_EQ(first.at("statistics.csv").find("WITHOUT the free-surface"), std::string::npos);
  const auto search = csv_rows(path("kappa-a") / "gmpe-kappa-search.csv");
  EXPECT_EQ(search.back()[0], "0.100");

  // The reference run has no --free-surface.
  for (const char* name :
       {"intensity-measures.csv", "statistics.csv", "gmpe-residuals.csv", "gmpe-sigma.csv"})
    EXPECT_NE(study->reference().at(name).find("# WITHOUT the free-surface"), std::string::npos)
        << name;
}

#ifdef DUVORE_MPIEXEC
TEST_F(EnsembleDistribution, SameBytesForOneTwoAndThreeProcesses) {
  for (int ranks = 1; ranks <= 3; ++ranks) {
    const std::string out = "ranks-" + std::to_string(ranks);
    const Outcome o = run_in(
        study->dir(), "OMP_NUM_THREADS=1 " +
                          mpi_command(ranks, args(out) + " --block " + std::to_string(ranks + 1)));
    ASSERT_EQ(o.status, 0) << o.err;
    expect_reference(out);
    EXPECT_NE(o.out.find("on " + std::to_string(ranks) + " process(es)"), std::string::npos);
  }
}
#endif

// kill -9 of the whole job after a few tasks: the same command does only the missing tasks,
// and the outputs are those of an uninterrupted run.
TEST_F(EnsembleDistribution, RestartAfterKillDoesTheRest) {
  std::vector<std::string> starts = {"OMP_NUM_THREADS=1 " +
                                     ensemble_command(args("killed") + " --block 1")};
#ifdef DUVORE_MPIEXEC
  starts.push_back("OMP_NUM_THREADS=1 " + mpi_command(2, args("killed-mpi") + " --block 1"));
#endif
  for (const std::string& start : starts) {
    const std::string out = start.find("killed-mpi") != std::string::npos ? "killed-mpi" : "killed";
    ASSERT_TRUE(run_and_kill(start, out, 4)) << "the run ended before it could be killed";
    for (const char* name : {"intensity-measures.csv", "statistics.csv", "run.json"})
      EXPECT_FALSE(fs::exists(path(out) / name)) << name << " of an interrupted run";
    const Outcome o = run_in(study->dir(), start);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find(", 0 done before"), std::string::npos) << o.out;
    expect_reference(out);
  }
}

// A task whose result cannot be committed ends the job with a non-zero status and a message
// naming it; no output appears under a final name.
TEST_F(EnsembleDistribution, FailedTaskEndsTheJob) {
  std::vector<std::string> commands = {ensemble_command(args("failed") + " --block 1")};
#ifdef DUVORE_MPIEXEC
  commands.push_back(mpi_command(2, args("failed-mpi") + " --block 1"));
#endif
  for (const std::string& command : commands) {
    const std::string out =
        command.find("failed-mpi") != std::string::npos ? "failed-mpi" : "failed";
    fs::create_directories(path(out) / "parts" / "r0003-s00000002-n1.part" / "in-the-way");
    write_file(path(out) / "parts" / "run.json", study->reference().at("run.json"));
    const Outcome o = run_in(study->dir(), "OMP_NUM_THREADS=1 " + command);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("the task of realization 3, sites 2 to 2 failed"), std::string::npos)
        << o.err;
    for (const char* name : {"sites.csv", "intensity-measures.csv", "gmf-data.csv", "run.json"})
      EXPECT_FALSE(fs::exists(path(out) / name)) << name;
  }
}

// Another run into a folder that holds a run is refused unless asked to start over; the same
// run again has nothing to do.
TEST_F(EnsembleDistribution, SecondRunIntoTheSameFolder) {
  fs::copy(path("reference"), path("again"));
  Outcome o = run_in(study->dir(), ensemble_command(args("again")));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("holds the complete outputs of this run already"), std::string::npos);
  o = run_in(study->dir(), ensemble_command(args("again") + " --damping 0.04"));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("again/run.json describes a different run"), std::string::npos) << o.err;
  expect_reference("again");
  o = run_in(study->dir(), ensemble_command(args("again") + " --damping 0.04 --start-over"));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(read_file(path("again") / "run.json").find("\"damping\": 0.04"), std::string::npos);
}

}  // namespace
}  // namespace duvore::ensemble
