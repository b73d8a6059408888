// The comparison with ground-motion models: the scenario as the models see it, the residuals.
#include "wave/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "core/simulation.h"
#include "gmpe/bssa14.h"
#include "gmpe/si_midorikawa_1999.h"
#include "support/input_file.h"
#include "support/temp_folder.h"

namespace duvore::wave {
namespace {

using duvore::testing::TempFolder;

Scenario read(const TempFolder& folder, const duvore::testing::TestInput& input) {
  duvore::testing::write_file(folder / "in.csv", input.text());
  std::ostringstream warnings;
  return read_scenario(folder / "in.csv", warnings);
}

// The shipped example: a vertical strike-slip fault 30 km long from 17 km up to 2 km depth.
// Mw is the program's (log10 M0 - 16.1) / 1.5 with M0 = 2.7 * 3500^2 * 0.474375 m * 30 km *
// 15 km * 1e10 dyne-cm.
TEST(GmpeScenario, OfTheShippedExample) {
  std::ostringstream warnings;
  const Scenario s =
      read_scenario(std::string(DUVORE_SOURCE_DIR) + "/examples/varnak2x-in.csv", warnings);
  const GmpeScenario g = gmpe_scenario(s);
  EXPECT_EQ(g.plane.x, 0);
  EXPECT_EQ(g.plane.z, 17000);
  EXPECT_EQ(g.plane.length, 30000);
  EXPECT_EQ(g.plane.width, 15000);
  const double m0 = 2.7 * 3500.0 * 3500.0 * (15.18 / 32) * 30000 * 15000 * 1e10;
  EXPECT_NEAR(g.earthquake.mw, (std::log10(m0) - 16.1) / 1.5, 1e-12);
  EXPECT_NEAR(g.rake, 180, 1e-9);
  EXPECT_EQ(g.earthquake.mechanism, gmpe::Mechanism::strike_slip);
  EXPECT_NEAR(g.earthquake.dip, 90, 1e-12);
  EXPECT_NEAR(g.earthquake.ztor, 2, 1e-9);
  EXPECT_NEAR(g.earthquake.width, 15, 1e-12);
  EXPECT_NEAR(g.earthquake.depth, 9.5, 1e-9);
  ASSERT_EQ(g.points.size(), 3u);
  EXPECT_EQ(g.points[2].x, 50000);
  EXPECT_EQ(g.lowest_fmax, 6);
}

// The plane of the comparison and the program's own placement of the sub-faults agree: on a
// dipping, oblique fault every sub-fault centre lies on the plane, inside it.
TEST(GmpeScenario, SubfaultCentresLieOnThePlane) {
  TempFolder folder;
  duvore::testing::TestInput in;
  in.fault = "12000,8000,3,2,1";
  in.rupture = "0,40,35,2500,0,1";  // strike 40, dip 35
  in.origin = "1000,-2000,9000";
  in.hypocentre = "3000,0,7000";
  in.subfaults = {"1,1.0,90,0,1.0,10,2", "2,1.0,90,0,1.0,10,2", "3,0,90,0,1.0,10,2",
                  "4,1.0,90,0,1.0,10,2", "5,1.0,90,0,1.0,10,2", "6,2.0,90,0,1.0,10,2"};
  const Scenario s = read(folder, in);
  const GmpeScenario g = gmpe_scenario(s);
  EXPECT_EQ(g.earthquake.mechanism, gmpe::Mechanism::reverse);
  EXPECT_NEAR(g.earthquake.ztor, (9000 - 8000 * std::sin(35 * std::numbers::pi / 180)) / 1000,
              1e-9);
  for (int k = 0; k < s.model.iflt.nf; ++k) {
    const gmpe::Point c{s.model.flt.xs[k], s.model.flt.ys[k], s.model.flt.zs[k]};
    EXPECT_NEAR(gmpe::distances(g.plane, c).rrup, 0, 1e-9) << k;
    EXPECT_EQ(gmpe::distances(g.plane, c).ry0, 0) << k;
  }
}

// Residuals take each model's component: RotD50 for BSSA14, the larger of x and y for SM99.
TEST(Compare, ResidualsInEachModelsComponent) {
  GmpeScenario s;
  s.plane = {0, 0, 10000, 0, std::numbers::pi / 2, 20000, 8000};
  s.earthquake.mw = 6.5;
  s.earthquake.mechanism = gmpe::Mechanism::strike_slip;
  s.earthquake.depth = 6;
  s.points = {{10000, 5000, 0}, {10000, -20000, 0}};
  PointMeasures p;
  p.pga = {2.0, 3.0, 1.0};
  p.pgv = {0.2, 0.1, 0.05};
  p.pga_rotd = {2.5, 3.1};
  p.pgv_rotd = {0.15, 0.21};
  p.periods = {0.1, 1.0};
  p.psa = {std::vector<double>{4, 1}, std::vector<double>{5, 2}, std::vector<double>{1, 1}};
  p.psa_rotd = {{4.5, 5.1}, {1.5, 2.1}};
  const std::vector<PointMeasures> measures = {p, p};
  Models models;
  models.push_back(std::make_unique<gmpe::Bssa14>());
  models.push_back(std::make_unique<gmpe::SiMidorikawa1999>());
  const std::vector<ComparisonRow> rows = compare(s, 400, measures, models);
  // Per point: PGA and PGV by both models, two periods by BSSA14.
  ASSERT_EQ(rows.size(), 2u * (2 + 2 + 2));
  gmpe::Site site;
  site.vs30 = 400;
  site.distances = gmpe::distances(s.plane, s.points[0]);
  struct Want {
    gmpe::Quantity q;
    double period;
    std::size_t model;
    double simulated;
  };
  const Want want[] = {
      {gmpe::Quantity::pga, 0, 0, 2.5},   {gmpe::Quantity::pga, 0, 1, 3.0},
      {gmpe::Quantity::pgv, 0, 0, 0.15},  {gmpe::Quantity::pgv, 0, 1, 0.2},
      {gmpe::Quantity::psa, 0.1, 0, 4.5}, {gmpe::Quantity::psa, 1.0, 0, 1.5},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const ComparisonRow& r = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.point, 1);
    EXPECT_EQ(r.measure.quantity, want[i].q);
    EXPECT_EQ(r.measure.period, want[i].period);
    EXPECT_EQ(r.model, want[i].model);
    EXPECT_EQ(r.simulated, want[i].simulated);
    const gmpe::Prediction pr = models[r.model]->predict(s.earthquake, site, r.measure);
    EXPECT_EQ(r.prediction.median, pr.median);
    EXPECT_EQ(r.residual, std::log(want[i].simulated / pr.median));
  }
  EXPECT_EQ(rows[6].point, 2);
  EXPECT_NEAR(rows[6].distances.rjb, 20, 1e-9);
  // The bias is the mean over the points.
  const Bias b = mean_bias(rows, 0, {gmpe::Quantity::pga, 0});
  EXPECT_EQ(b.count, 2);
  EXPECT_NEAR(b.mean, 0.5 * (rows[0].residual + rows[6].residual), 1e-15);
  EXPECT_NEAR(b.sigma, 0.5 * (rows[0].prediction.sigma + rows[6].prediction.sigma), 1e-15);
}

}  // namespace
}  // namespace duvore::wave
