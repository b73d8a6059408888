// A realization's varied rupture as a scenario of its own: its hypocentre on the fault within
// the rule's bounds, the moment kept, sub-faults without slip left off, the stress drop scaled;
// and the input file written from it, which reads back to the same scenario and the same
// spectra.
#include "core/variation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/simulation.h"
#include "input/input_writer.h"
#include "model/constants.h"
#include "model/derived.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const std::string example = std::string(DUVORE_SOURCE_DIR) + "/examples/varnak2x-in.csv";

bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The example with sub-fault 6 switched off, sub-fault 7 given its corner frequency without a
// stress drop, and, if asked, the same phases for all sub-faults.
Scenario modified_example(const TempFolder& dir, bool same_phases = false) {
  std::string text = read_file(example);
  auto replace = [&text](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("\n6,0.33,180,30,1.0,", "\n6,0,180,30,1.0,");
  replace("\n7,0.33,180,30,1.0,", "\n7,0.33,180,0,1.3,");
  if (same_phases) replace("\n0.5,5,321,", "\n0.5,5,-321,");
  write_file(dir / "in.csv", text);
  std::ostringstream warnings;
  return read_scenario(dir / "in.csv", warnings);
}

std::vector<Point> points_of(const Model& m) {
  std::vector<Point> p;
  p.reserve(static_cast<std::size_t>(m.obs.nob));
  for (int i = 0; i < m.obs.nob; ++i) p.push_back(m.point(i));
  return p;
}

TEST(Variation, NothingVariedIsTheScenarioWithItsRuptureSeed) {
  std::ostringstream warnings;
  const Scenario s = read_scenario(example, warnings);
  const Scenario a = RuptureVariation(s, {}).realization(5, 12345);
  const Scenario b = with_rupture_seed(s, 12345);
  for (std::size_t k = 0; k < a.model.flt.tdelay.size(); ++k) {
    EXPECT_TRUE(same(a.model.flt.tdelay[k], b.model.flt.tdelay[k]));
    EXPECT_TRUE(same(a.model.flt.slip[k], b.model.flt.slip[k]));
    EXPECT_TRUE(same(a.model.flt.fc[k], b.model.flt.fc[k]));
  }
}

// 300 realizations of the modified example: the hypocentre lies on the fault plane within 20 to
// 80 % of the length and the width, the hypocentral sub-fault is the nearest one and keeps its
// unperturbed rupture time; the moment is the input's to rounding; the switched-off sub-fault
// stays off; stress drops, and the corner frequency given without one, scale as stated.
TEST(Variation, RealizationsKeepTheRulesOfEachModel) {
  const TempFolder dir;
  const Scenario s = modified_example(dir);
  const VariationSettings all{{true, true, true}, 0.52};
  const RuptureVariation variation(s, all);
  const double strike = s.model.flt.strike, dip = s.model.flt.dip;
  for (int r = 0; r < 300; ++r) {
    const Scenario v = variation.realization(r, 777 + r);
    const Model& m = v.model;
    const double dx = m.hypo.xh - s.fault.xflt, dy = m.hypo.yh - s.fault.yflt;
    const double along = dx * std::cos(strike) + dy * std::sin(strike);
    const double across = dx * std::sin(strike) - dy * std::cos(strike);
    const double up_dip = std::hypot(across, s.fault.zflt - m.hypo.zh);
    // On the plane: the horizontal offset across strike and the rise are those of one point
    // up the dip.
    EXPECT_NEAR(across * std::sin(dip), (s.fault.zflt - m.hypo.zh) * std::cos(dip), 1e-6);
    EXPECT_GE(along, 0.2 * s.fault.slength - 1e-6);
    EXPECT_LE(along, 0.8 * s.fault.slength + 1e-6);
    EXPECT_GE(s.fault.dwidth - up_dip, 0.2 * s.fault.dwidth - 1e-6);
    EXPECT_LE(s.fault.dwidth - up_dip, 0.8 * s.fault.dwidth + 1e-6);
    const int h = v.summary.ihyp;
    const auto uh = static_cast<std::size_t>(h);
    const double nearest = hypocentral_distance(m.hypo, {m.flt.xs[uh], m.flt.ys[uh], m.flt.zs[uh]});
    for (std::size_t k = 0; k < m.flt.xs.size(); ++k)
      EXPECT_LE(nearest, hypocentral_distance(m.hypo, {m.flt.xs[k], m.flt.ys[k], m.flt.zs[k]}));
    EXPECT_TRUE(
        same(m.flt.tdelay[uh],
             hypocentral_distance(m.hypo, {m.flt.xs[uh], m.flt.ys[uh], m.flt.zs[uh]}) / m.flt.vr +
                 s.fault.delay));

    EXPECT_NEAR(v.summary.sm0 / s.summary.sm0, 1.0, 1e-14);
    EXPECT_NEAR(moment_magnitude(v.summary.sm0), moment_magnitude(s.summary.sm0), 1e-13);
    EXPECT_EQ(m.flt.slip[5], 0.0);
    const double factor = variation.stress_factor(r);
    EXPECT_DOUBLE_EQ(v.fault.sdrop[0], 30 * factor);
    EXPECT_EQ(v.fault.sdrop[6], 0.0);
    EXPECT_DOUBLE_EQ(m.flt.fc[6], 1.3 * std::cbrt(factor));
    const RuptureFacts f = rupture_facts(v, factor);
    EXPECT_GT(f.slip.max, f.slip.mean);
    EXPECT_GT(f.slip.cov, 0.0);
  }
}

TEST(Variation, DegreesReadBackToTheSameRadians) {
  for (double d : {0.0, 90.0, 180.0, -90.0, 37.3, -45.123456789012, 359.99, 1e-7, 271.0 / 3}) {
    const double rad = constants::radians(d);
    const std::string text = degrees_text(rad);
    EXPECT_TRUE(same(constants::radians(std::stod(text)), rad)) << d << " " << text;
  }
  EXPECT_EQ(degrees_text(constants::radians(90)), "90");
  EXPECT_EQ(degrees_text(constants::radians(180)), "180");
}

// The written input of a varied realization reads back to the same scenario and gives the same
// source functions and spectra, bit for bit, with independent and with the same phases.
TEST(Variation, WrittenInputGivesTheSameRun) {
  for (const bool same_phases : {false, true}) {
    const TempFolder dir;
    const Scenario s = modified_example(dir, same_phases);
    const VariationSettings all{{true, true, true}, 0.52};
    const std::int32_t phase_state = 987654321;
    const Scenario v = RuptureVariation(s, all).realization(3, 24680);
    const std::vector<Point> points = points_of(s.model);
    write_file(dir / "r3.csv", format_input(v, points, phase_state, {"realization 3"}));
    std::ostringstream warnings;
    const Scenario w = read_scenario(dir / "r3.csv", warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(w.model.nboore.iseed, phase_state);
    EXPECT_EQ(w.model.nboore.isame < 0, same_phases);
    EXPECT_EQ(w.fault.idumdtime, 24680);
    EXPECT_TRUE(same(w.summary.sm0, v.summary.sm0));
    EXPECT_EQ(w.summary.ihyp, v.summary.ihyp);
    for (std::size_t k = 0; k < v.model.flt.slip.size(); ++k)
      for (const auto& [a, b] : {std::pair{&v.model.flt.slip, &w.model.flt.slip},
                                 {&v.model.flt.rake, &w.model.flt.rake},
                                 {&v.model.flt.fc, &w.model.flt.fc},
                                 {&v.model.flt.tdelay, &w.model.flt.tdelay},
                                 {&v.model.flt.xs, &w.model.flt.xs},
                                 {&v.model.flt.zs, &w.model.flt.zs}})
        EXPECT_TRUE(same((*a)[k], (*b)[k])) << k;
    const SourceFunctions fv = compute_source_functions(v, phase_state, points[0]);
    const SourceFunctions fw = compute_source_functions(w, w.model.nboore.iseed, points[0]);
    const Spectra gv = compute_spectra(v, fv, points);
    const Spectra gw = compute_spectra(w, fw, points);
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
      for (int k = 1; k <= v.model.freq.nom; ++k)
        for (const auto& [a, b] : {std::pair{gv.gx(k, i, 0), gw.gx(k, i, 0)},
                                   {gv.gy(k, i, 0), gw.gy(k, i, 0)},
                                   {gv.gz(k, i, 0), gw.gz(k, i, 0)}})
          ASSERT_TRUE(same(a.real(), b.real()) && same(a.imag(), b.imag())) << i << " " << k;
  }
  const TempFolder dir;
  EXPECT_THROW(format_input(modified_example(dir, true), {}, 0, {}), std::invalid_argument);
}

}  // namespace
}  // namespace duvore
