// --fit-kappa: the fit's records equal the tables' where kappa0 is the run's own, and the fit
// finds a kappa applied on purpose to a realization's records.
#include "ensemble/kappa_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "ensemble/measures.h"
#include "ensemble/seeds.h"
#include "ensemble/simulation_link.h"

namespace duvore::ensemble {
namespace {

namespace fs = std::filesystem;

const fs::path example_input = fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv";

// PGA-RotD50 and PSA-RotD50 at the grid's periods of every site, from the tables' columns.
std::vector<std::vector<double>> fit_measures(const std::vector<double>& values, int width,
                                              const KappaGrid& grid,
                                              const std::vector<double>& periods) {
  std::vector<std::vector<double>> out;
  for (std::size_t at = 0; at < values.size(); at += static_cast<std::size_t>(width)) {
    std::vector<double> m = {values[at + 3]};
    for (double t : grid.periods)
      for (std::size_t k = 0; k < periods.size(); ++k)
        if (periods[k] == t) m.push_back(values[at + 15 + k]);
    out.push_back(m);
  }
  return out;
}

class KappaFitOfTheExample : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream warnings;
    sim_ = std::make_unique<Simulation>(example_input.string(), warnings);
    const ScenarioFacts& f = sim_->facts();
    // Four sites at 3 to 40 km from the fault, realization 2.
    sites_ = {{"a", 5000, 3000, 0, {}},
              {"b", 20000, -8000, 0, {}},
              {"c", -10000, 15000, 0, {}},
              {"d", 30000, 40000, 0, {}}};
    const RealizationPtr r =
        sim_->realize(2, realization_seeds(f.seeds, 2, f.draws_per_realization));
    spectra_ = sim_->spectra(*r, sites_);
  }
  // The values of every site with `kappa` applied by the tool's --kappa, and with the fit's grid.
  std::vector<double> measure(std::optional<double> kappa, bool grid, Measurer*& used) {
    wave::Corrections c;
    c.free_surface = true;
    c.kappa = kappa;
    measurers_.push_back(std::make_unique<Measurer>(
        c, 0.05, sim_->facts().listing, sim_->facts().nom, as_result_dom(sim_->facts().dom)));
    used = measurers_.back().get();
    if (grid) used->fit_kappa(kappa_grid(used->periods()));
    std::vector<double> values;
    used->measure(spectra_, values);
    return values;
  }

  std::unique_ptr<Simulation> sim_;
  std::vector<Site> sites_;
  wave::ResultSpectra spectra_;
  std::vector<std::unique_ptr<Measurer>> measurers_;
};

// kappa0 = 0 is the run without kappa: the fit's values are the tables' to the bit; and the
// tables' columns are not moved by the fit's values behind them.
TEST_F(KappaFitOfTheExample, GridStartsWithTheTablesValues) {
  Measurer* plain = nullptr;
  Measurer* with_grid = nullptr;
  const std::vector<double> a = measure(std::nullopt, false, plain);
  const std::vector<double> b = measure(std::nullopt, true, with_grid);
  const KappaGrid& grid = *with_grid->kappa_grid();
  ASSERT_EQ(grid.kappas.size(), 21u);
  ASSERT_EQ(grid.periods.size(), 11u);  // 0.01 to 1 s, five per decade
  EXPECT_DOUBLE_EQ(grid.periods.back(), 1.0);
  const auto table = static_cast<std::size_t>(plain->columns());
  ASSERT_EQ(static_cast<std::size_t>(with_grid->columns()), table + grid.values());
  const auto own = fit_measures(a, plain->columns(), grid, plain->periods());
  for (std::size_t s = 0; s < sites_.size(); ++s) {
    const double* row = b.data() + s * static_cast<std::size_t>(with_grid->columns());
    for (std::size_t c = 0; c < table; ++c) EXPECT_EQ(row[c], a[s * table + c]);
    for (std::size_t q = 0; q < grid.measures(); ++q) EXPECT_EQ(row[table + q], own[s][q]) << q;
    // A larger kappa0 takes PGA down.
    EXPECT_LT(row[table + 10 * grid.measures()], 0.8 * row[table]);
  }
}

// "Models" that are the records of the same realization with a kappa applied on purpose by the
// tool's --kappa: the fit finds that kappa, with no bias left, on the grid; between two points
// of the grid, one of them.
TEST_F(KappaFitOfTheExample, RecoversAKappaAppliedOnPurpose) {
  Measurer* fit_measurer = nullptr;
  const std::vector<double> values = measure(std::nullopt, true, fit_measurer);
  const KappaGrid grid = *fit_measurer->kappa_grid();
  const auto width = static_cast<std::size_t>(fit_measurer->columns());
  const std::size_t table = fit_measurer->column_list().size();
  const auto own = fit_measures(values, fit_measurer->columns(), grid, fit_measurer->periods());
  const struct {
    double kappa;
    double lo, hi;  // the kappa0 found
  } cases[] = {{0.03, 0.03, 0.03}, {0.0475, 0.045, 0.05}, {0.0, 0.0, 0.0}};
  for (const auto& c : cases) {
    Measurer* target_measurer = nullptr;
    const std::vector<double> target = measure(c.kappa, false, target_measurer);
    const auto medians =
        fit_measures(target, target_measurer->columns(), grid, target_measurer->periods());
    KappaFit fit(grid);
    for (std::size_t s = 0; s < sites_.size(); ++s) {
      const double* g = values.data() + s * width + table;
      fit.add_site(std::span<const double* const>(&g, 1),
                   std::span<const std::vector<double>>(&own[s], 1), medians[s]);
    }
    const KappaFit::Result r = fit.result();
    EXPECT_EQ(r.sites, 4u);
    const double found = grid.kappas[r.best];
    EXPECT_GE(found, c.lo - 1e-12) << c.kappa;
    EXPECT_LE(found, c.hi + 1e-12) << c.kappa;
    if (c.lo == c.hi) {
      EXPECT_LT(r.mean_squared[r.best], 1e-20) << c.kappa;
    }
    // Before: the run's records without kappa against the targets.
    if (c.kappa > 0) {
      EXPECT_GT(r.own_mean_squared, 100 * r.mean_squared[r.best]);
    }
  }
}

}  // namespace
}  // namespace duvore::ensemble
