// The in-memory API: a scenario read as the program reads it, source functions for given seeds,
// spectra at any list of points that do not depend on the rest of the list.
#include "core/simulation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fmtio/io_error.h"
#include "fmtio/run_context.h"
#include "fmtio/stop.h"
#include "output/otdat.h"
#include "support/input_file.h"
#include "support/run_folder.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const std::string example = std::string(DUVORE_SOURCE_DIR) + "/examples/varnak2x-in.csv";

bool same_bytes(const cplx& a, const cplx& b) {
  return std::bit_cast<std::uint64_t>(a.real()) == std::bit_cast<std::uint64_t>(b.real()) &&
         std::bit_cast<std::uint64_t>(a.imag()) == std::bit_cast<std::uint64_t>(b.imag());
}

// Point i of `whole` and point j of `part`: every component at every frequency, bit for bit.
bool same_point(const Spectra& whole, int i, const Spectra& part, int j, int nom) {
  for (int k = 1; k <= nom; ++k)
    if (!same_bytes(whole.gx(k, i, 0), part.gx(k, j, 0)) ||
        !same_bytes(whole.gy(k, i, 0), part.gy(k, j, 0)) ||
        !same_bytes(whole.gz(k, i, 0), part.gz(k, j, 0)))
      return false;
  return true;
}

// 120 points: the example's three observation points first, then a spread of others at the
// surface and at depth, near and far.
std::vector<Point> many_points(const Model& m) {
  std::vector<Point> points = observation_points(m);
  for (int i = 0; points.size() < 120; ++i)
    points.push_back({-40000.0 + 1900.0 * i, 30000.0 - 1300.0 * (i % 37), 1000.0 * (i % 4)});
  return points;
}

TEST(Simulation, SpectraOfAPointDoNotDependOnTheOtherPointsAndMatchTheResultFile) {
  std::ostringstream warnings;
  const Scenario s = read_scenario(example, warnings);
  EXPECT_EQ(warnings.str(), "");
  const int nom = s.model.freq.nom;
  const SourceFunctions f = compute_source_functions(s, s.model.nboore.iseed, s.model.point(0));
  const std::vector<Point> points = many_points(s.model);
  const Spectra whole = compute_spectra(s, f, points);

  // Three calls of 40 points each.
  for (int part = 0; part < 3; ++part) {
    const std::span<const Point> slice(points.data() + static_cast<std::ptrdiff_t>(40) * part, 40);
    const Spectra g = compute_spectra(s, f, slice);
    for (int j = 0; j < 40; ++j)
      EXPECT_TRUE(same_point(whole, 40 * part + j, g, j, nom)) << "point " << 40 * part + j;
  }
  // The list reversed: wherever a point stands, its numbers are the same.
  const std::vector<Point> reversed(points.rbegin(), points.rend());
  const Spectra backwards = compute_spectra(s, f, reversed);
  for (int i = 0; i < 120; i += 17) EXPECT_TRUE(same_point(whole, i, backwards, 119 - i, nom)) << i;
  // A point alone (the synthesis takes the points two at a time; a lone one goes by itself).
  for (const std::size_t i : {0, 57, 119}) {
    const Spectra alone = compute_spectra(s, f, std::span<const Point>(&points[i], 1));
    EXPECT_TRUE(same_point(whole, static_cast<int>(i), alone, 0, nom)) << i;
  }

  // The first three points are the program's observation points: written as the program writes
  // its result file, they give the program's file byte for byte.
  TempFolder program, library;
  const testing::RunResult r = testing::run_input(program, read_file(example));
  ASSERT_EQ(r.status, ExitStatus::success);
  Spectra first;
  first.allocate_spectra(nom, s.model.obs.nob);
  for (int i = 0; i < s.model.obs.nob; ++i)
    for (int k = 1; k <= nom; ++k) {
      first.gx(k, i, 0) = whole.gx(k, i, 0);
      first.gy(k, i, 0) = whole.gy(k, i, 0);
      first.gz(k, i, 0) = whole.gz(k, i, 0);
    }
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, library.path());
    otdat(ctx, s.model, first);
  }
  EXPECT_TRUE(read_file(library / "grfault.axyz") == read_file(program / "grfault.axyz"));
}

TEST(Simulation, SourceFunctionsAreFixedByTheirSeeds) {
  std::ostringstream warnings;
  const Scenario s = read_scenario(example, warnings);
  const std::int32_t seed = s.model.nboore.iseed;
  const SourceFunctions a = compute_source_functions(s, seed, s.model.point(0));
  const SourceFunctions b = compute_source_functions(s, seed, s.model.point(0));
  const SourceFunctions c = compute_source_functions(s, seed + 1, s.model.point(0));
  const int nom = s.model.freq.nom;
  bool same = true, differs = false;
  for (int set = 0; set < 2; ++set)
    for (int is = 0; is < s.model.iflt.nf; ++is) {
      same = same && std::memcmp(a.frate.column(is, set), b.frate.column(is, set),
                                 sizeof(cplx) * (nom + 1)) == 0;
      differs = differs || a.frate(5, is, set) != c.frate(5, is, set);
    }
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);

  // Another rupture-time seed moves the rupture times of every sub-fault but the hypocentral
  // one, and nothing else.
  const Scenario moved = with_rupture_seed(s, s.fault.idumdtime + 1);
  int changed = 0;
  for (int is = 0; is < s.model.iflt.nf; ++is)
    changed += moved.model.flt.tdelay[is] != s.model.flt.tdelay[is];
  EXPECT_EQ(changed, s.model.iflt.nf - 1);
  EXPECT_EQ(moved.model.flt.xs, s.model.flt.xs);
  EXPECT_EQ(with_rupture_seed(s, s.fault.idumdtime).model.flt.tdelay, s.model.flt.tdelay);
  EXPECT_EQ(rupture_draws(s), 31);
  EXPECT_EQ(phase_draws(s), 32LL * 2 * 2049);
}

TEST(Simulation, ReadingFailsWithTheProgramsMessages) {
  TempFolder folder;
  std::ostringstream warnings;
  try {
    read_scenario(folder / "absent.csv", warnings);
    ADD_FAILURE() << "no error";
  } catch (const fmtio::IoError& e) {
    EXPECT_EQ(std::string(e.what()), (folder / "absent.csv").string() +
                                         ": cannot open the input file: No such file or "
                                         "directory");
  }
  testing::TestInput input;
  input.medium = "2.5,5000,-100,0,2000,0,0";
  write_file(folder / "negative-q.csv", input.text());
  try {
    read_scenario(folder / "negative-q.csv", warnings);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& e) {
    EXPECT_EQ(std::string(e.what()), " from Indat:\n  Qp must not be negative !!!!!! Qp= -100.\n");
  }
}

}  // namespace
}  // namespace duvore
