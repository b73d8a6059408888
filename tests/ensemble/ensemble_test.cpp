// The program's command line: help, and the messages and exit statuses of bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "core/simulation.h"
#include "ensemble/process.h"

namespace duvore::ensemble {
namespace {

using namespace duvore::ensemble::testing;

const fs::path example_input = fs::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv";

TEST(EnsembleProgram, HelpListsTheOptions) {
  const TempFolder folder;
  const Outcome o = run_in(folder.path(), ensemble_command("--help"));
  EXPECT_EQ(o.status, 0);
  for (const char* option :
       {"--sites", "--grid", "--realizations", "--first", "--free-surface", "--site FILE|NAME",
        "generic-rock-760", "--kappa K", "--highpass", "--lowpass", "--damping", "--units",
        "--gmpe", "--vs30", "--block", "-o DIR", "--start-over", "--vary LIST", "--stress-sigma",
        "--write-inputs"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  for (const char* option : {"--origin LON,LAT", "--grid-lonlat", "--gmf-imts LIST", "name,lon,lat",
                             "--waveforms FILE.h5"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

// Each bad input stops before any work with one message naming the file (and line) and the
// status of its kind: 1 a bad command line or a stop of the simulation, 2 unreadable or
// malformed input.
TEST(EnsembleProgram, BadInputStopsWithMessageAndStatus) {
  const TempFolder folder;
  fs::copy_file(example_input, folder / "in.csv");
  write_file(folder / "bad-sites.csv", "name,x,y,z\nA,1000,2000,0\nB,1000,two,0\n");
  {
    // The centre of sub-fault 1 to the last bit, as the simulation places it.
    std::ostringstream warnings;
    const Scenario s = read_scenario(example_input, warnings);
    char line[160];
    std::snprintf(line, sizeof line, "name,x,y,z\nA,%.17g,%.17g,%.17g\n", s.model.flt.xs[0],
                  s.model.flt.ys[0], s.model.flt.zs[0]);
    write_file(folder / "centre.csv", line);
  }
  // Regression: the centre of sub-fault 1 as the listing prints it (1e-13 m off the computed
  // one) ran with status 0 and PGA 4.5e50 m/s^2.
  write_file(folder / "printed-centre.csv", "name,x,y,z\nA,1875.0,0.0,15125.0\n");
  write_file(folder / "bad-amp.txt", "1 2\n0.5 3\n");
  std::string bad_input = read_file(example_input);
  bad_input.replace(bad_input.find("0.01,4096"), 9, "0.01,abc");
  write_file(folder / "bad-in.csv", bad_input);
  std::string sato = read_file(example_input);
  sato.replace(sato.find("\n0,1,5.8,15000"), 14, "\n0,2,5.8,15000");
  write_file(folder / "sato-in.csv", sato);
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 1, "duvore-ensemble: no input file given\n(duvore-ensemble --help lists the options)"},
      {"in.csv --units ft", 1, "--units: expected m, gal or g, found \"ft\""},
      {"in.csv --vs30 500", 1, "--vs30 is for --gmpe"},
      {"in.csv --origin 137,91", 1, "--origin: latitude 91 is not between -90 and 90 degrees"},
      {"in.csv --grid-lonlat 136.9,137.1,0.1,34.9,35.1,0.1", 1,
       "--grid-lonlat needs --origin LON,LAT"},
      {"in.csv --gmf-imts 'PGA,SA(0.25)'", 1, "--gmf-imts: SA(0.25) is not computed"},
      {"in.csv --origin 137,35 --grid -400000,0,100000,0,0,1", 1,
       "--grid: site x0-y0: 400.0 km from the origin 137,35, beyond the frame's range"},
      {"in.csv --gmpe --vs30 0", 1, "--vs30: expected a velocity > 0 m/s, found 0"},
      {"missing.csv", 2, "missing.csv"},
      {"bad-in.csv", 2, "bad-in.csv:3:"},
      {"sato-in.csv", 1, "sato-in.csv: the simulation stops: (NEF=2).and.(NOB>1))then STOP!!!"},
      {"in.csv --sites none.csv", 2, "none.csv: cannot open the sites file"},
      // An escape sequence in a file name reaches the terminal spelled out, not raw.
      {"in.csv --sites \"$(printf 'x\\033[2J.csv')\"", 2,
       "x\\x1B[2J.csv: cannot open the sites file"},
      {"in.csv --sites .", 2, ".: is a folder; --sites takes a file of sites"},
      {"in.csv --sites bad-sites.csv", 2,
       "bad-sites.csv:3: y of site B: \"two\" is not a finite number"},
      {"in.csv --sites centre.csv", 1, "site A is at the centre of sub-fault 1, which has slip"},
      {"in.csv --sites printed-centre.csv", 1,
       "site A is at the centre of sub-fault 1, which has slip"},
      {"in.csv --site bad-amp.txt", 2, "bad-amp.txt:2:"},
      {"in.csv --first 16000 --realizations 400", 1,
       "this scenario has realizations 0 to 16375 (each takes 131136 draws"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_in(folder.path(), ensemble_command(c.args));
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(o.err.find('\x1B'), std::string::npos) << c.args;
    EXPECT_FALSE(fs::exists(folder / "ensemble" / "parts")) << c.args;
  }
}

// A site 1 m from the centre of sub-fault 1, outside the tolerance of a centre, gets motion no
// earthquake produces: the task stops the run with status 1 and no outputs.
TEST(EnsembleProgram, MotionBeyondAnyEarthquakeStops) {
  const TempFolder folder;
  fs::copy_file(example_input, folder / "in.csv");
  write_file(folder / "near-centre.csv", "name,x,y,z\nA,1875,1,15125\n");
  const Outcome o = run_in(folder.path(), ensemble_command("in.csv --sites near-centre.csv"));
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("the task of realization 0, sites 0 to 0 failed: site A: motion beyond "
                       "any earthquake (PGA at least 3.02e+04 m/s2): the simulation stops"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(folder / "ensemble" / "intensity-measures.csv"));
}

// Regression: a site so far away that its motion underflows wrote "-Infinity" JMA intensities
// with status 0. Every table holds only numbers and empty fields; the intensities are empty.
TEST(EnsembleProgram, MotionThatUnderflowsLeavesEmptyFields) {
  const TempFolder folder;
  fs::copy_file(example_input, folder / "in.csv");
  write_file(folder / "far.csv", "name,x,y,z\nfar,1e10,0,0\n");
  const Outcome o = run_in(folder.path(), ensemble_command("in.csv --sites far.csv -o out"));
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* table :
       {"intensity-measures.csv", "statistics.csv", "gmf-data.csv", "sites.csv", "sitemesh.csv"}) {
    const std::string text = read_file(folder / "out" / table);
    EXPECT_EQ(text.find("Inf"), std::string::npos) << table;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << table;
  }
  const std::string measures = read_file(folder / "out" / "intensity-measures.csv");
  EXPECT_NE(measures.find(",0.0000000E+00,,\n"), std::string::npos) << measures;
}

}  // namespace
}  // namespace duvore::ensemble
