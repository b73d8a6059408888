// Realization 0 is the run of duvore2013: at every site its spectra are the numbers of the
// program's result file for that point, and its intensity measures are those duvore-wave
// computes from that file with the same options.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <span>

#include "core/simulation.h"
#include "ensemble/measures.h"
#include "ensemble/process.h"
#include "ensemble/seeds.h"
#include "ensemble/simulation_link.h"
#include "support/input_file.h"
#include "support/run_folder.h"
#include "wave/result_file.h"
#include "wave/waveform.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

const fs::path example_input = fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv";

// The result file of a program run in `folder`, in the ordinary convention.
wave::ResultSpectra program_spectra(const TempFolder& folder) {
  wave::ResultSpectra r = wave::read_result_file((folder / "grfault.axyz").string());
  std::ifstream listing(folder / "fort.10");
  const auto sign = wave::read_listing_sign(listing, "fort.10");
  EXPECT_TRUE(sign.has_value());
  for (auto& point : r.spectra)
    for (auto& k : point)
      for (auto& c : k) c = wave::to_ordinary(c, *sign);
  return r;
}

// Every number of the program's file against the ensemble's spectra of the same points.
void expect_same_spectra(const wave::ResultSpectra& program, int program_point,
                         const wave::ResultSpectra& ensemble, int ensemble_point) {
  EXPECT_EQ(program.dom, ensemble.dom);
  EXPECT_EQ(program.iom1, ensemble.iom1);
  ASSERT_EQ(program.nom, ensemble.nom);
  const auto& p = program.spectra[static_cast<std::size_t>(program_point)];
  const auto& e = ensemble.spectra[static_cast<std::size_t>(ensemble_point)];
  ASSERT_EQ(p.size(), e.size());
  int differing = 0;
  for (std::size_t k = 0; k < p.size(); ++k)
    for (int c = 0; c < 3; ++c)
      if (p[k][c] != e[k][c]) ++differing;
  EXPECT_EQ(differing, 0) << "values differ at point " << ensemble_point + 1;
}

TEST(EnsembleRealizationZero, SpectraAreTheProgramsResultFile) {
  const TempFolder folder;
  std::filesystem::copy_file(example_input, folder / "varnak2x-in.csv");
  ASSERT_EQ(duvore::testing::run_program(folder, "varnak2x-in.csv\n").status, ExitStatus::success);
  const wave::ResultSpectra program = program_spectra(folder);

  std::ostringstream warnings;
  const Simulation sim((folder / "varnak2x-in.csv").string(), warnings);
  const ScenarioFacts& f = sim.facts();
  ASSERT_EQ(f.observation_points.size(), 3u);
  const RealizationPtr r0 = sim.realize(0, realization_seeds(f.seeds, 0, f.draws_per_realization));
  // In reverse order and one at a time: a site's numbers do not depend on its company.
  std::vector<Site> reversed(f.observation_points.rbegin(), f.observation_points.rend());
  const wave::ResultSpectra all = sim.spectra(*r0, reversed);
  for (int i = 0; i < 3; ++i) {
    expect_same_spectra(program, i, all, 2 - i);
    const wave::ResultSpectra one = sim.spectra(
        *r0, std::span<const Site>(&f.observation_points[static_cast<std::size_t>(i)], 1));
    expect_same_spectra(program, i, one, 0);
  }

  // Realization 1 is another realization, starting where realization 0's phases end.
  const RealizationPtr r1 = sim.realize(1, realization_seeds(f.seeds, 1, f.draws_per_realization));
  EXPECT_NE(sim.spectra(*r1, reversed).spectra[0][100][0], all.spectra[0][100][0]);
  EXPECT_EQ(f.draws_per_realization, 2 * 32 * 2049);
}

// A fault of one sub-fault with the Sato envelope: the envelope takes the distance of the
// point, so each site gets the source functions of its own one-point run.
TEST(EnsembleRealizationZero, SatoEnvelopeOfOneSubFaultPerSite) {
  duvore::testing::TestInput input;
  input.choices = "0,2,0,0";  // NEF = 2
  input.phases = "0.5,3,7";   // iterations, so that the envelope shapes the phases
  input.time = "0.05,512";    // 25.6 s: the envelopes part after the plateau
  input.tmin = "0.1";
  const Site a{"A", 8000, -1000, 0, {}}, b{"B", 2000, 6000, 500, {}};
  wave::ResultSpectra runs[2];
  for (int i = 0; i < 2; ++i) {
    const TempFolder folder;
    const Site& s = i == 0 ? a : b;
    input.points = {"1," + std::to_string(s.x) + "," + std::to_string(s.y) + "," +
                    std::to_string(s.z)};
    ASSERT_EQ(duvore::testing::run_input(folder, input.text()).status, ExitStatus::success);
    runs[i] = program_spectra(folder);
  }
  const TempFolder folder;
  input.points = {"1,8000,-1000,0"};
  write_file(folder / "in.csv", input.text());
  std::ostringstream warnings;
  const Simulation sim((folder / "in.csv").string(), warnings);
  ASSERT_TRUE(sim.facts().sources_per_site);
  const RealizationPtr r0 = sim.realize(0, sim.facts().seeds);
  const std::vector<Site> sites = {b, a};
  const wave::ResultSpectra both = sim.spectra(*r0, sites);
  expect_same_spectra(runs[1], 0, both, 0);
  expect_same_spectra(runs[0], 0, both, 1);

  // The test can tell: B with A's envelope is not B's one-point run.
  const Scenario s = read_scenario(folder / "in.csv", warnings);
  const SourceFunctions with_a = compute_source_functions(s, s.model.nboore.iseed, {a.x, a.y, a.z});
  const Point pb{b.x, b.y, b.z};
  const Spectra g = compute_spectra(s, with_a, std::span<const Point>(&pb, 1));
  double largest = 0, difference = 0;
  for (int k = 1; k <= runs[1].nom; ++k) {
    const std::complex<double> own = runs[1].spectra[0][static_cast<std::size_t>(k - 1)][0];
    largest = std::max(largest, std::abs(own));
    difference = std::max(difference, std::abs(std::conj(g.gx(k, 0, 0)) - own));
  }
  EXPECT_GT(difference, 0.01 * largest);
}

// The ensemble's intensity measures of realization 0 are duvore-wave's for the result file
// beside its run listing, with every correction and choice of the companion tool given to both:
// for the shipped example's step, and for a step of seven significant digits, which the result
// file's dom alone does not give back (duvore-wave then takes it from the listing); and with a
// shipped site table by its name and kappa, which both programs take from the same code.
struct StepCase {
  const char* name;
  const char* dt;       // the time step, as the input file gives it
  const char* tmin;     // twice that
  const char* options;  // the corrections and choices given to both programs
};
const char* const own_table_options =
    "--free-surface --site amp.txt --highpass 0.2 --lowpass 20 --damping 0.03 --units gal";

class MeasuresOfRealizationZero : public ::testing::TestWithParam<StepCase> {};

TEST_P(MeasuresOfRealizationZero, AreTheCompanionToolsForTheResultFile) {
  const TempFolder folder;
  std::string input = read_file(example_input);
  input.replace(input.find("\n0.01,4096"), 11, std::string("\n") + GetParam().dt + ",4096");
  input.replace(input.find("\n0.02,"), 6, std::string("\n") + GetParam().tmin + ",");
  write_file(folder / "varnak2x-in.csv", input);
  ASSERT_EQ(duvore::testing::run_program(folder, "varnak2x-in.csv\n").status, ExitStatus::success);
  write_file(folder / "amp.txt", "# frequency, factor\n0.5 1.2\n2 2.5\n8 1.5\n");
  const std::string options = GetParam().options;
  ASSERT_EQ(
      run_in(folder.path(), "'" DUVORE_WAVE_EXECUTABLE "' grfault.axyz -o wave " + options).status,
      0);
  const Outcome e = run_in(folder.path(), ensemble_command("varnak2x-in.csv -o ens " + options));
  ASSERT_EQ(e.status, 0) << e.err;

  const auto mine = csv_rows(folder / "ens" / "intensity-measures.csv");
  const auto peaks = csv_rows(folder / "wave" / "intensity.csv");
  const auto psa = csv_rows(folder / "wave" / "response-spectra.csv");
  ASSERT_EQ(mine.size(), 4u);  // heading and three sites
  const std::vector<std::string>& heading = mine[0];
  auto cell = [&](int site, const std::string& column) {
    for (std::size_t c = 0; c < heading.size(); ++c)
      if (heading[c] == column) return mine[static_cast<std::size_t>(site) + 1][c];
    ADD_FAILURE() << "no column " << column;
    return std::string();
  };
  int compared = 0;
  for (int site = 0; site < 3; ++site) {
    // intensity.csv: rows x, y, z, RotD50, RotD100, JMA per point, after its heading.
    const char* rows[] = {"x", "y", "z", "RotD50", "RotD100"};
    for (int r = 0; r < 5; ++r) {
      const auto& row = peaks[1 + static_cast<std::size_t>(site) * 6 + static_cast<std::size_t>(r)];
      ASSERT_EQ(row[0], std::to_string(site + 1));
      ASSERT_EQ(row[1], rows[r]);
      EXPECT_EQ(cell(site, std::string("PGA-") + rows[r] + "(cm/s2)"), row[2]);
      EXPECT_EQ(cell(site, std::string("PGV-") + rows[r] + "(cm/s)"), row[3]);
      EXPECT_EQ(cell(site, std::string("PGD-") + rows[r] + "(cm)"), row[4]);
      compared += 3;
    }
    const auto& jma = peaks[1 + static_cast<std::size_t>(site) * 6 + 5];
    EXPECT_EQ(cell(site, "JMA level(cm/s2)"), jma[5]);
    EXPECT_NEAR(std::stod(cell(site, "JMA intensity computed")), std::stod(jma[6]), 0.5e-4);
    EXPECT_EQ(std::stod(cell(site, "JMA intensity")), std::stod(jma[7]));
    // response-spectra.csv: a row per period, columns x, y, z, RotD50, RotD100 per point.
    for (std::size_t k = 1; k < psa.size(); ++k) {
      const double period = std::stod(psa[k][0]);
      const std::size_t column = 1 + static_cast<std::size_t>(site) * 5 + 3;
      EXPECT_EQ(cell(site, "PSA-RotD50-" + period_label(period) + "s(cm/s2)"), psa[k][column]);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 3 * (15 + 71));
}

INSTANTIATE_TEST_SUITE_P(
    TimeSteps, MeasuresOfRealizationZero,
    ::testing::Values(StepCase{"ShippedExample", "0.01", "0.02", own_table_options},
                      StepCase{"SevenDigitStep", "0.01234567", "0.02469134", own_table_options},
                      StepCase{"ShippedTableAndKappa", "0.01", "0.02",
                               "--free-surface --site generic-rock-760 "
                               "--kappa 0.02 --units gal"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duvore::ensemble
