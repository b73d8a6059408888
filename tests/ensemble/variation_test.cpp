// Realizations whose rupture varies (--vary): the same bytes for any thread count, block and
// number of processes; a realization computed alone gives its rows; its written input gives
// its spectra and measures through duvore2013 and duvore-wave; without --vary the table of
// ruptures holds the input's rupture.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "ensemble/measures.h"
#include "ensemble/process.h"
#include "ensemble/seeds.h"
#include "ensemble/simulation_link.h"
#include "support/run_folder.h"
#include "wave/result_file.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

// The shipped example on a shorter grid (nt 1024) at five sites, realizations 2 to 4, every
// rupture variation, with the input files written. The reference run uses the defaults.
class EnsembleVariation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream sites;
    sites << "name,x,y,z\n";
    for (int i = 0; i < 5; ++i)
      sites << "S" << i << "," << -4000 + 9000 * i << "," << 2500 + 3000 * (i % 3) << ",0\n";
    study = std::make_unique<ReferenceStudy>(1024, sites.str());
    const Outcome r = run_in(study->dir(), ensemble_command(args("reference")));
    ASSERT_EQ(r.status, 0) << r.err;
    study->keep_reference("reference");
  }
  static void TearDownTestSuite() { study.reset(); }

  static std::string args(const std::string& out, const std::string& range =
                                                      "--first 2 "
                                                      "--realizations 3") {
    return "in.csv --sites sites.csv " + range + " --highpass 0.1 --vary all --write-inputs -o " +
           out;
  }
  static fs::path path(const std::string& name) { return study->path(name); }

  static void expect_reference(const std::string& out) { study->expect_reference(out); }

  // The data rows of a table of the reference run whose first cell is `realization`.
  static std::vector<std::vector<std::string>> rows_of(const fs::path& table, int realization) {
    std::vector<std::vector<std::string>> rows;
    for (auto& row : csv_rows(table))
      if (!row.empty() && row[0] == std::to_string(realization)) rows.push_back(row);
    return rows;
  }

  static std::unique_ptr<ReferenceStudy> study;
};

std::unique_ptr<ReferenceStudy> EnsembleVariation::study;

TEST_F(EnsembleVariation, SameBytesForAnyThreadCountBlockAndProcesses) {
  EXPECT_EQ(study->reference().count("inputs/realization-00004.csv"), 1u);
  EXPECT_NE(study->reference()
                .at("run.json")
                .find("\"vary\": \"hypocentre,slip,stress\", "
                      "\"stress_sigma_ln\": 0.52, \"write_inputs\": true"),
            std::string::npos);
  const struct {
    const char* threads;
    const char* block;
  } runs[] = {{"1", "1"}, {"2", "3"}};
  for (const auto& r : runs) {
    const std::string out = std::string("threads-") + r.threads + "-block-" + r.block;
    const Outcome o = run_in(study->dir(), std::string("OMP_NUM_THREADS=") + r.threads + " " +
                                               ensemble_command(args(out) + " --block " + r.block));
    ASSERT_EQ(o.status, 0) << o.err;
    expect_reference(out);
  }
#ifdef DUVORE_MPIEXEC
  for (int ranks = 1; ranks <= 3; ++ranks) {
    const std::string out = "ranks-" + std::to_string(ranks);
    const Outcome o = run_in(
        study->dir(), "OMP_NUM_THREADS=1 " +
                          mpi_command(ranks, args(out) + " --block " + std::to_string(ranks + 1)));
    ASSERT_EQ(o.status, 0) << o.err;
    expect_reference(out);
  }
#endif
}

// Realization 3 computed alone has the rows it has among realizations 2 to 4, and its input
// file is the same.
TEST_F(EnsembleVariation, RealizationComputedAloneGivesItsRows) {
  const Outcome o =
      run_in(study->dir(), ensemble_command(args("alone", "--first 3 --realizations 1")));
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* table : {"ruptures.csv", "intensity-measures.csv", "gmf-data.csv"}) {
    // gmf-data.csv counts events from 0 in each run (realization - first): realization 3 is
    // event 0 alone and event 1 among realizations 2 to 4.
    const bool events = std::string(table) == "gmf-data.csv";
    const auto mine = rows_of(path("alone") / table, events ? 0 : 3);
    EXPECT_EQ(mine.size(), std::string(table) == "ruptures.csv" ? 1u : 5u) << table;
    auto theirs = rows_of(path("reference") / table, events ? 1 : 3);
    if (events)
      for (auto& row : theirs) row[0] = "0";
    EXPECT_EQ(mine, theirs) << table;
  }
  // The input files differ only in their first line, which names the realizations of the run.
  auto body = [](const std::string& text) { return text.substr(text.find('\n')); };
  EXPECT_EQ(body(read_file(path("alone") / "inputs" / "realization-00003.csv")),
            body(study->reference().at("inputs/realization-00003.csv")));
}

// duvore2013 on realization 4's written input gives the ensemble's spectra of that realization
// at the five sites, number for number, and duvore-wave on its result file the ensemble's
// measures.
TEST_F(EnsembleVariation, WrittenInputReproducesTheRealization) {
  const TempFolder run;
  write_file(run / "varnak2x-in.csv", study->reference().at("inputs/realization-00004.csv"));
  ASSERT_EQ(duvore::testing::run_program(run, "varnak2x-in.csv\n").status, ExitStatus::success);
  wave::ResultSpectra program = wave::read_result_file((run / "grfault.axyz").string());
  std::ifstream listing(run / "fort.10");
  const auto sign = wave::read_listing_sign(listing, "fort.10");
  ASSERT_TRUE(sign.has_value());
  for (auto& point : program.spectra)
    for (auto& k : point)
      for (auto& c : k) c = wave::to_ordinary(c, *sign);

  std::ostringstream warnings;
  const Simulation sim(path("in.csv").string(), warnings, variation::parse_choice("all"));
  const ScenarioFacts& f = sim.facts();
  const std::vector<Site> sites = read_sites(path("sites.csv").string());
  const RealizationPtr r4 = sim.realize(4, realization_seeds(f.seeds, 4, f.draws_per_realization));
  const wave::ResultSpectra ensemble = sim.spectra(*r4, sites);
  ASSERT_EQ(program.nob, 5);
  EXPECT_EQ(program.dom, ensemble.dom);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(program.spectra[i] == ensemble.spectra[i]) << i;
  // Realization 4 of the unvaried scenario is another run.
  const Simulation plain(path("in.csv").string(), warnings);
  EXPECT_FALSE(
      plain
          .spectra(*plain.realize(4, realization_seeds(f.seeds, 4, f.draws_per_realization)), sites)
          .spectra[0] == ensemble.spectra[0]);

  ASSERT_EQ(
      run_in(run.path(), "'" DUVORE_WAVE_EXECUTABLE "' grfault.axyz -o wave --highpass 0.1").status,
      0);
  const auto mine = csv_rows(path("reference") / "intensity-measures.csv");
  const auto psa = csv_rows(run / "wave" / "response-spectra.csv");
  const auto peaks = csv_rows(run / "wave" / "intensity.csv");
  const std::vector<std::string>& heading = mine[0];
  int compared = 0;
  for (std::size_t row = 1; row < mine.size(); ++row) {
    if (mine[row][0] != "4") continue;
    const int site = std::stoi(mine[row][1]);
    auto cell = [&](const std::string& column) {
      for (std::size_t c = 0; c < heading.size(); ++c)
        if (heading[c] == column) return mine[row][c];
      ADD_FAILURE() << "no column " << column;
      return std::string();
    };
    const auto& rotd50 = peaks[1 + static_cast<std::size_t>(site) * 6 + 3];
    ASSERT_EQ(rotd50[1], "RotD50");
    EXPECT_EQ(cell("PGA-RotD50(m/s2)"), rotd50[2]);
    EXPECT_EQ(cell("PGV-RotD50(m/s)"), rotd50[3]);
    for (std::size_t k = 1; k < psa.size(); ++k) {
      const std::size_t column = 1 + static_cast<std::size_t>(site) * 5 + 3;
      EXPECT_EQ(cell("PSA-RotD50-" + period_label(std::stod(psa[k][0])) + "s(m/s2)"),
                psa[k][column]);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 5 * static_cast<int>(psa.size() - 1));  // every period of the tool
}

// Without --vary the table of ruptures holds the input's hypocentre, Mw and a stress factor of
// 1 for every realization, with each realization's seeds.
TEST_F(EnsembleVariation, WithoutVaryRupturesAreTheInputs) {
  const Outcome o =
      run_in(study->dir(), ensemble_command("in.csv --sites sites.csv --realizations 2 -o plain"));
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = read_file(path("plain") / "ruptures.csv");
  EXPECT_NE(text.find("# nothing of the rupture varies"), std::string::npos);
  const auto rows = csv_rows(path("plain") / "ruptures.csv");
  ASSERT_EQ(rows.size(), 3u);
  std::ostringstream warnings;
  const Simulation sim(path("in.csv").string(), warnings);
  const ScenarioFacts& f = sim.facts();
  for (int r = 0; r < 2; ++r) {
    const auto& row = rows[static_cast<std::size_t>(r) + 1];
    const Seeds s = realization_seeds(f.seeds, r, f.draws_per_realization);
    EXPECT_EQ(row, (std::vector<std::string>{std::to_string(r), "7500", "0", "13000",
                                             "0.6499223E+01", "0.1000000E+01", "0.4743750E+00",
                                             "0.1100000E+01", "0.6335505E+00",
                                             std::to_string(s.phase), std::to_string(s.rupture)}));
  }
  EXPECT_EQ(read_file(path("plain") / "run.json").find("vary"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("plain") / "inputs"));
}

}  // namespace
}  // namespace duvore::ensemble
