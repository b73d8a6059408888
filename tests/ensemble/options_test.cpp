// The command line: what each option sets, and the messages of bad command lines.
#include "ensemble/options.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fmtio/failure.h"
#include "wave/app.h"

namespace duvore::ensemble {
namespace {

TEST(EnsembleOptions, EveryOptionSetsItsValue) {
  const Options o = parse_options({"--sites",
                                   "s.csv",
                                   "--realizations",
                                   "20",
                                   "--first",
                                   "5",
                                   "--free-surface",
                                   "--site",
                                   "amp.txt",
                                   "--highpass",
                                   "0.1",
                                   "--lowpass",
                                   "20",
                                   "--damping",
                                   "0.02",
                                   "--units",
                                   "gal",
                                   "--block",
                                   "7",
                                   "-o",
                                   "out",
                                   "--start-over",
                                   "--vary",
                                   "slip,stress",
                                   "--stress-sigma",
                                   "0.3",
                                   "--write-inputs",
                                   "dir/in.csv"});
  EXPECT_EQ(o.input_file, "dir/in.csv");
  EXPECT_EQ(o.sites_file, "s.csv");
  EXPECT_EQ(o.realizations, 20);
  EXPECT_EQ(o.first, 5);
  EXPECT_TRUE(o.free_surface);
  EXPECT_EQ(o.site_file, "amp.txt");
  EXPECT_EQ(o.highpass, 0.1);
  EXPECT_EQ(o.lowpass, 20);
  EXPECT_EQ(o.damping, 0.02);
  EXPECT_EQ(o.units, wave::Units::gal);
  EXPECT_EQ(o.block, 7);
  EXPECT_EQ(output_folder(o), "out");
  EXPECT_TRUE(o.start_over);
  EXPECT_EQ(o.vary, (variation::Choice{false, true, true}));
  EXPECT_EQ(o.stress_sigma_ln, 0.3);
  EXPECT_TRUE(o.write_inputs);

  const Options d = parse_options({"dir/in.csv", "--grid", "-1000,1000,500,0,2000,250"});
  ASSERT_TRUE(d.grid.has_value());
  EXPECT_EQ(d.grid->xmin, -1000);
  EXPECT_EQ(d.grid->dy, 250);
  EXPECT_EQ(d.realizations, 1);
  EXPECT_EQ(d.first, 0);
  EXPECT_EQ(d.block, default_block);
  EXPECT_EQ(d.damping, 0.05);
  EXPECT_EQ(output_folder(d), "dir/ensemble");
  EXPECT_FALSE(d.vary.any());
  EXPECT_EQ(d.stress_sigma_ln, 0.52);
  EXPECT_FALSE(d.write_inputs);
  EXPECT_EQ(parse_options({"in.csv", "--vary", "all"}).vary, (variation::Choice{true, true, true}));
  EXPECT_TRUE(parse_options({"--help"}).help);
  EXPECT_TRUE(parse_options({"in.csv", "--gmpe", "--fit-kappa"}).fit_kappa);
}

// The IMTs of gmf-data.csv: the default, the user's order, the engine's spelling of periods,
// the new periods of loss models exactly and a log-spaced one by its column name.
TEST(EnsembleOptions, GmfImtsInTheGivenOrder) {
  auto names = [](const Options& o) {
    std::vector<std::string> n;
    for (const GmfImt& i : o.gmf_imts) n.push_back(i.name);
    return n;
  };
  EXPECT_EQ(names(parse_options({"a.csv"})),
            (std::vector<std::string>{"PGA", "SA(0.3)", "SA(1.0)"}));
  const Options o =
      parse_options({"a.csv", "--gmf-imts", "SA(1),PGV,SA(0.75),PGA,SA(0.20),SA(0.3162)"});
  EXPECT_EQ(names(o), (std::vector<std::string>{"SA(1.0)", "PGV", "SA(0.75)", "PGA", "SA(0.2)",
                                                "SA(0.3162)"}));
  EXPECT_EQ(o.gmf_imts[0].period, 1.0);
  EXPECT_EQ(o.gmf_imts[1].period, 0);
  EXPECT_EQ(o.gmf_imts[2].period, 0.75);
  EXPECT_EQ(o.gmf_imts[4].period, 0.2);
  EXPECT_NEAR(o.gmf_imts[5].period, std::pow(10.0, -0.5), 1e-15);
}

std::string gmf_not_computed(const std::string& imt) {
  return "--gmf-imts: " + imt +
         " is not computed; the choices are PGA, PGV and SA(T) at the tool's periods from 0.01 "
         "to 10 s, among them 0.1, 0.2, 0.3, 0.5, 0.6, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0 s";
}

TEST(EnsembleOptions, BadCommandLinesSayWhy) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no input file given"},
      {{"a.csv", "b.csv"}, "more than one input file: a.csv, b.csv"},
      {{"a.csv", "--bogus"}, "unknown option --bogus"},
      {{"a.csv", "--sites"}, "--sites: missing value"},
      {{"a.csv", "--realizations", "0"},
       "--realizations: expected a whole number of at least 1, found 0"},
      {{"a.csv", "--realizations", "2.5"},
       "--realizations: expected a whole number, found \"2.5\""},
      {{"a.csv", "--first", "-1"}, "--first: expected a whole number of at least 0, found -1"},
      {{"a.csv", "--block", "0"}, "--block: expected a whole number of at least 1, found 0"},
      {{"a.csv", "--grid", "0,1,1,0,1"},
       "--grid: expected XMIN,XMAX,DX,YMIN,YMAX,DY, found \"0,1,1,0,1\""},
      {{"a.csv", "--grid", "0,1,0,0,1,1"}, "--grid: the steps DX and DY must be positive"},
      {{"a.csv", "--grid", "1,0,1,0,1,1"},
       "--grid: XMAX must not be below XMIN, nor YMAX below YMIN"},
      {{"a.csv", "--grid", "0,x,1,0,1,1"}, "--grid: expected a number, found \"x\""},
      {{"a.csv", "--sites", "s.csv", "--grid", "0,1,1,0,1,1"},
       "--sites and --grid exclude each other"},
      {{"a.csv", "--highpass", "0"}, "--highpass: the corner frequency must be positive"},
      {{"a.csv", "--highpass", "5", "--lowpass", "1"}, "--highpass must be below --lowpass"},
      {{"a.csv", "--damping", "1"}, "--damping: expected a ratio 0 <= Z < 1, found 1"},
      {{"a.csv", "--units", "ft"}, "--units: expected m, gal or g, found \"ft\""},
      {{"a.csv", "-o", ""}, "-o: empty folder name"},
      {{"a.csv", "--gmf-imts", "PGA,SA(0.25)"}, gmf_not_computed("SA(0.25)")},
      {{"a.csv", "--gmf-imts", "PGA,PGD"}, gmf_not_computed("PGD")},
      {{"a.csv", "--gmf-imts", "MMI"}, gmf_not_computed("MMI")},
      {{"a.csv", "--gmf-imts", "SA(x)"}, gmf_not_computed("SA(x)")},
      {{"a.csv", "--gmf-imts", "SA(20)"}, gmf_not_computed("SA(20)")},
      {{"a.csv", "--gmf-imts", "sa(0.3)"}, gmf_not_computed("sa(0.3)")},
      {{"a.csv", "--gmf-imts", "PGA, SA(0.3)"}, gmf_not_computed(" SA(0.3)")},
      {{"a.csv", "--gmf-imts", "PGA,,PGV"}, "--gmf-imts: an empty name in the list"},
      {{"a.csv", "--gmf-imts", "SA(1),SA(1.0)"}, "--gmf-imts: SA(1.0) is listed twice"},
      {{"a.csv", "--vary", "slip,hypocenter"},
       "--vary: expected all or a comma-separated choice of hypocentre, slip, stress, found "
       "\"hypocenter\""},
      {{"a.csv", "--vary", "slip,slip"}, "--vary: \"slip\" is named twice"},
      {{"a.csv", "--vary", "all", "--stress-sigma", "-0.1"},
       "--stress-sigma: expected a sigma of ln from 0 to 5, found -0.1"},
      {{"a.csv", "--vary", "slip", "--stress-sigma", "0.4"},
       "--stress-sigma is for --vary with stress (or all)"},
      {{"a.csv", "--block", "4", "--block", "8"}, "--block: given twice"},
      {{"a.csv", "--start-over", "--start-over"}, "--start-over: given twice"},
      {{"a.csv", "--site", "x.csv", "--site", "y.csv"}, "--site: given twice"},
      {{"a.csv", "--first", "1e-400"}, "--first: expected a whole number, found \"1e-400\""},
      {{"a.csv", "--fit-kappa"}, "--fit-kappa is for --gmpe"},
  };
  for (const auto& c : cases) {
    try {
      parse_options(c.args);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, ExitStatus::stopped);
      EXPECT_TRUE(f.usage);
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
}

// The corrections group is the companion tool's: each command line below gives the same
// settings or the same message in both programs, and the ensemble refuses nothing the tool
// takes. `+15000` is a number in both.
TEST(EnsembleOptions, CorrectionsAreTheCompanionTools) {
  const std::vector<std::vector<std::string>> lines = {
      {"--site", "generic-rock-760", "--kappa", "0.02"},
      {"--free-surface", "--site", "bj97-generic-rock", "--highpass", "+0.1", "--lowpass", "20"},
      {"--units", "g", "--damping", "0.03", "--kappa", "0"},
      {"--gmpe", "--vs30", "+15000"},
      {"--kappa", "1"},
      {"--kappa", "-0.1"},
      {"--kappa", "1e-400"},
      {"--damping", "+1e400"},
      {"--site", ""},
      {"--highpass", "2", "--lowpass", "1"},
      {"--units", "ft"},
      {"--kappa", "0.01", "--kappa", "0.02"},
      {"--vs30", "500"},
      {"--lowpass"},
  };
  int accepted = 0;
  for (const auto& line : lines) {
    std::string in_tool, in_ensemble;
    wave::CorrectionOptions tool, ensemble;
    std::optional<double> tool_vs30, ensemble_vs30;
    try {
      const wave::Options o = wave::parse_options(line);
      tool = o;
      tool_vs30 = o.vs30;
    } catch (const Failure& f) {
      in_tool = f.what();
    }
    std::vector<std::string> args = {"a.csv"};
    args.insert(args.end(), line.begin(), line.end());
    try {
      const Options o = parse_options(args);
      ensemble = o;
      ensemble_vs30 = o.vs30;
    } catch (const Failure& f) {
      in_ensemble = f.what();
    }
    SCOPED_TRACE(line.front() + " ...: " + in_tool);
    EXPECT_EQ(in_ensemble, in_tool);
    if (!in_tool.empty()) continue;
    ++accepted;
    EXPECT_EQ(ensemble.free_surface, tool.free_surface);
    EXPECT_EQ(ensemble.site_file, tool.site_file);
    EXPECT_EQ(ensemble.kappa, tool.kappa);
    EXPECT_EQ(ensemble.highpass, tool.highpass);
    EXPECT_EQ(ensemble.lowpass, tool.lowpass);
    EXPECT_EQ(ensemble.damping, tool.damping);
    EXPECT_EQ(ensemble.units, tool.units);
    EXPECT_EQ(ensemble_vs30, tool_vs30);
  }
  EXPECT_EQ(accepted, 5);
}

}  // namespace
}  // namespace duvore::ensemble
