#include "wave/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "gmpe/bssa14.h"
#include "gmpe/si_midorikawa_1999.h"
#include "support/command.h"
#include "support/input_file.h"
#include "support/run_folder.h"
#include "wave/fixture.h"
#include "wave/plot.h"

namespace duvore::wave {
namespace {

namespace fs = std::filesystem;
using cplx = std::complex<double>;
using duvore::testing::csv_rows;
using duvore::testing::Outcome;
using duvore::testing::read_file;
using duvore::testing::TempFolder;
using duvore::testing::write_file;

// Runs the built duvore-wave with `args` in `folder`, as a user would.
Outcome run_tool(const TempFolder& folder, const std::string& args) {
  return duvore::testing::run_in(folder.path(), "'" DUVORE_WAVE_EXECUTABLE "' " + args);
}

const std::string changed_listing = "\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\n";

std::array<cplx, 3> tagged(int iob, int k) {
  return {cplx(iob + 0.01 * k, -(iob + 0.02 * k)), cplx(0.03 * k, 0.04 * k), cplx(-0.05 * k, 0.06)};
}

// Bad input: each case gives one message naming the file (and the line, for contents) and
// the exit status of bad input, 2; bad command lines give 1.
TEST(DuvoreWave, BadInputStopsWithMessageAndStatus) {
  const std::string good = testing::result_file_text(0.5, 1, 3, 2, tagged);
  auto lines = [&](int from, int to) {  // lines from ... to (1-based) of the good file
    std::istringstream in(good);
    std::string line, out;
    for (int i = 1; std::getline(in, line); ++i)
      if (i >= from && i <= to) out += line + "\n";
    return out;
  };
  std::string bad_field = lines(1, 7);
  bad_field += " " + testing::e12_5(1) + "  abc" + std::string(7, ' ');
  for (int f = 0; f < 4; ++f) bad_field += testing::e12_5(1);
  bad_field += "\n" + lines(9, 11);
  struct Row {
    const char* name;
    std::string file, listing, args;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {"truncated", lines(1, 9), changed_listing, "", 2,
       "duvore-wave: grfault.axyz:10: unexpected end of file, expected the spectra of "
       "observation point 2 at frequency index 2\n"},
      {"more points announced", lines(1, 1) + "          3\n" + lines(3, 11), changed_listing, "",
       2,
       "duvore-wave: grfault.axyz:12: unexpected end of file, expected the spectra of "
       "observation point 3 at frequency index 1\n"},
      {"fewer frequencies announced", "   0.500000         1         2\n" + lines(2, 11),
       changed_listing, "", 2,
       "duvore-wave: grfault.axyz:10: unexpected text after the last spectrum line (the "
       "header announces 2 point(s) of 2 frequencies)\n"},
      {"non-numeric field", bad_field, changed_listing, "", 2,
       "duvore-wave: grfault.axyz:8: field 2 (Im gx): not a number: \"abc\", expected a number "
       "such as 0.12345E-03\n"},
      {"no listing", good, "", "", 2,
       "duvore-wave: cannot tell how the imaginary parts of grfault.axyz are signed: no run "
       "listing fort.10 beside it; give --sign changed|unchanged\n"},
      {"listing without the sign line", good, " FROM Indat:\n", "", 2,
       "duvore-wave: fort.10: no line on the signs of the imaginary parts (\"SIGNS OF "
       "IMAGINARY PARTS FOR RESULTS ARE ...\"); give --sign changed|unchanged\n"},
      {"missing result file", "", changed_listing, "other.axyz", 2,
       "duvore-wave: other.axyz: cannot open the result file\n"},
      {"missing site table", good, changed_listing, "--site amp.csv", 2,
       "duvore-wave: amp.csv: cannot open the site amplification table\n"},
      {"bad option value", good, changed_listing, "--sign not-changed", 1,
       "duvore-wave: --sign: expected changed or unchanged, found \"not-changed\"\n"
       "(duvore-wave --help lists the options)\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    if (!r.file.empty()) write_file(folder / "grfault.axyz", r.file);
    if (!r.listing.empty()) write_file(folder / "fort.10", r.listing);
    const Outcome o = run_tool(folder, r.args);
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(o.err, r.message);
    EXPECT_FALSE(fs::exists(folder / "wave" / "intensity.csv"));
  }
}

TEST(DuvoreWave, HelpDocumentsEveryOption) {
  TempFolder folder;
  const Outcome o = run_tool(folder, "--help");
  EXPECT_EQ(o.status, 0);
  const std::string help = read_file(folder / "stdout.txt");
  for (const char* option :
       {"--sign changed|unchanged", "-o DIR", "--free-surface", "--site FILE", "--highpass F",
        "--lowpass F", "--units m|gal|g", "--damping Z", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(ParseOptions, ReadsEveryOption) {
  const Options d = parse_options({});
  EXPECT_EQ(d.result_file, "grfault.axyz");
  EXPECT_FALSE(d.sign.has_value());
  EXPECT_EQ(output_folder(d), "wave");
  EXPECT_FALSE(d.free_surface);
  EXPECT_EQ(d.units, Units::m);
  EXPECT_EQ(d.damping, 0.05);
  const Options o = parse_options({"run/grfault.axyz", "--sign", "unchanged", "--free-surface",
                                   "--site", "amp.csv", "--highpass", "0.1", "--lowpass", "20",
                                   "--units", "gal", "--damping", "0.02"});
  EXPECT_EQ(o.result_file, "run/grfault.axyz");
  EXPECT_EQ(output_folder(o), "run/wave");
  EXPECT_EQ(o.sign, SignConvention::plus_iwt);
  EXPECT_TRUE(o.free_surface);
  EXPECT_EQ(o.site_file, "amp.csv");
  EXPECT_EQ(o.highpass, 0.1);
  EXPECT_EQ(o.lowpass, 20.0);
  EXPECT_EQ(o.units, Units::gal);
  EXPECT_EQ(o.damping, 0.02);
  EXPECT_EQ(parse_options({"--sign", "changed", "-o", "out"}).sign, SignConvention::minus_iwt);
  EXPECT_EQ(output_folder(parse_options({"-o", "out"})), "out");
}

TEST(ParseOptions, RejectsBadArguments) {
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  const Row rows[] = {
      {{"--sign", "minus"}, "--sign: expected changed or unchanged, found \"minus\""},
      {{"--sign"}, "--sign: missing value"},
      {{"-o"}, "-o: missing value"},
      {{"--units", "mm"}, "--units: expected m, gal or g, found \"mm\""},
      {{"--damping", "1"}, "--damping: expected a ratio 0 <= Z < 1, found 1"},
      {{"--damping", "0.05x"}, "--damping: expected a number, found \"0.05x\""},
      {{"--highpass", "0"}, "--highpass: the corner frequency must be positive"},
      {{"--lowpass", ""}, "--lowpass: expected a number, found \"\""},
      {{"--highpass", "5", "--lowpass", "2"}, "--highpass must be below --lowpass"},
      {{"--listing", "x"}, "unknown option --listing"},
      {{"a.axyz", "b.axyz"}, "more than one result file: a.axyz, b.axyz"},
      {{"--origin", "137"}, "--origin: expected LON,LAT in decimal degrees, found \"137\""},
      {{"--origin", "137,-95"}, "--origin: latitude -95 is not between -90 and 90 degrees"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    try {
      parse_options(r.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

// Little-endian words of a SAC header, read by the test itself.
float sac_float(const std::string& bytes, int word) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[4 * word + b]);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
std::int32_t sac_int(const std::string& bytes, int word) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(bytes[4 * word + b]);
  return static_cast<std::int32_t>(v);
}

// Width and height from the IHDR chunk that follows the PNG signature.
std::pair<int, int> png_size(const std::string& bytes) {
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v = (v << 8) | static_cast<unsigned char>(bytes[at + b]);
    return static_cast<int>(v);
  };
  return {be32(16), be32(20)};
}

// A small run of the simulation: 64 samples of 0.05 s (nom = 32), one sub-fault, two points.
duvore::testing::TestInput small_model(const std::string& sign) {
  duvore::testing::TestInput in;
  in.time = "0.05,64";
  in.tmin = "0.1";
  in.sign = sign;
  in.nob = "2";
  in.points = {"1,8000,-1000,0", "2,12000,3000,0"};
  return in;
}

// The tool on the simulation's own result: every output exists with its layout, the SAC
// headers hold the sample count and step, the PNG files are images of the documented size.
TEST(DuvoreWave, ProcessesTheSimulationsResult) {
  TempFolder folder;
  const auto run = duvore::testing::run_input(folder, small_model("1").text());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  std::ostringstream console;
  run_wave(parse_options({(folder / "grfault.axyz").string(), "--free-surface"}), console);
  const fs::path out = folder / "wave";
  const int n = 64;
  // The step is the input's, 0.05 s exactly, from the run listing beside the result file (the
  // printed dom, six decimals, alone gives pi / (nom dom), off in the seventh digit).
  const double dom = std::stod(read_file(folder / "grfault.axyz").substr(0, 11));
  ASSERT_NE(std::numbers::pi / (32 * dom), 0.05);
  const double dt = 0.05;
  char npts_line[64];
  std::snprintf(npts_line, sizeof npts_line, "NPTS=      64, DT=%12.8f SEC", dt);
  EXPECT_NE(console.str().find("point 2/2"), std::string::npos) << console.str();

  for (int point : {1, 2}) {
    SCOPED_TRACE(point);
    const std::string stem = "point-00" + std::to_string(point);
    const auto motion = csv_rows(out / (stem + ".csv"));
    ASSERT_EQ(motion.size(), 1u + n);
    EXPECT_EQ(motion[0].front(), "time(s)");
    EXPECT_EQ(motion[0].back(), "disp-z(m)");
    EXPECT_EQ(motion[0].size(), 10u);
    EXPECT_NEAR(std::stod(motion[n][0]), (n - 1) * dt, 1e-8);
    const std::string text = read_file(out / (stem + ".csv"));
    EXPECT_NE(text.find("# corrections: free surface: factor 2; site amplification: none"),
              std::string::npos);
    EXPECT_NE(text.find("# signs of imaginary parts: changed (from "), std::string::npos);

    for (const char* c : {"x", "y", "z"}) {
      const std::string sac = read_file(out / (stem + "-" + c + ".sac"));
      ASSERT_EQ(sac.size(), 632u + 4 * n) << c;
      EXPECT_EQ(sac_float(sac, 0), static_cast<float>(dt));  // delta
      EXPECT_EQ(sac_int(sac, 79), n);                        // npts
      EXPECT_EQ(sac_int(sac, 76), 6);                        // nvhdr
      EXPECT_EQ(sac_int(sac, 85), 1);                        // iftype: time series
      EXPECT_EQ(sac_int(sac, 105), 1);                       // leven
      EXPECT_EQ(sac_float(sac, 42), 2.0f);                   // user2: the free-surface factor
      // Samples are the acceleration column of the table (7 digits there, float here).
      for (int j = 0; j < n; ++j) {
        const int column = 1 + (c[0] - 'x');
        const double want = std::stod(motion[1 + j][column]);
        ASSERT_NEAR(sac_float(sac, 158 + j), want, 1e-6 * std::abs(want) + 1e-30) << j;
      }
    }
    for (const char* c : {"x", "y"}) {
      std::istringstream at2(read_file(out / (stem + "-" + c + ".AT2")));
      std::string line;
      std::vector<std::string> head;
      for (int i = 0; i < 4 && std::getline(at2, line); ++i) head.push_back(line);
      ASSERT_EQ(head.size(), 4u);
      EXPECT_EQ(head[2], "ACCELERATION TIME SERIES IN UNITS OF G");
      EXPECT_EQ(head[3], npts_line);
      int values = 0, rows = 0;
      while (std::getline(at2, line)) {
        ++rows;
        std::istringstream fields(line);
        double v;
        while (fields >> v) ++values;
      }
      EXPECT_EQ(values, n);
      EXPECT_EQ(rows, (n + 4) / 5);
    }
    EXPECT_FALSE(fs::exists(out / (stem + "-z.AT2")));
    EXPECT_EQ(png_size(read_file(out / (stem + ".png"))),
              std::make_pair(motion_plot_width, motion_plot_height));
  }

  const auto im = csv_rows(out / "intensity.csv");
  ASSERT_EQ(im.size(), 1u + 2 * 6);
  EXPECT_EQ(im[0].size(), 9u);
  const char* components[6] = {"x", "y", "z", "RotD50", "RotD100", "JMA"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(im[1 + i][0], std::to_string(1 + i / 6));
    EXPECT_EQ(im[1 + i][1], components[i % 6]);
    EXPECT_EQ(im[1 + i].size(), 9u) << i;
  }
  // RotD100 of PGA lies between the larger component peak and sqrt(2) times it.
  const double pga_x = std::stod(im[1][2]), pga_y = std::stod(im[2][2]);
  const double rotd100 = std::stod(im[5][2]);
  EXPECT_GE(rotd100, std::max(pga_x, pga_y) * (1 - 1e-6));
  EXPECT_LE(rotd100, std::sqrt(2.0) * std::max(pga_x, pga_y));

  const auto rs = csv_rows(out / "response-spectra.csv");
  ASSERT_EQ(rs.size(), 1u + 71);
  EXPECT_EQ(rs[0].size(), 1u + 2 * 5);
  EXPECT_EQ(rs[0][1], "PSA-1-x(m/s2)");
  EXPECT_EQ(rs[0][10], "PSA-2-RotD100(m/s2)");
  EXPECT_NEAR(std::stod(rs[1][0]), 0.01, 1e-9);
  EXPECT_NEAR(std::stod(rs[71][0]), 10.0, 1e-9);
  EXPECT_EQ(png_size(read_file(out / "response-spectra.png")),
            std::make_pair(response_plot_width, response_plot_height));
  for (const auto& entry : fs::directory_iterator(out))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// The same simulation written with and without conjugation, each read with the sign its
// listing states, gives the same acceleration: the file differs only by exact sign flips, so
// the tables agree to the last digit.
TEST(DuvoreWave, ListingSignMakesBothFileConventionsAgree) {
  std::vector<std::vector<std::string>> tables;
  for (const char* sign : {"0", "1"}) {
    TempFolder folder;
    const auto run = duvore::testing::run_input(folder, small_model(sign).text());
    ASSERT_EQ(run.status, ExitStatus::success) << run.err;
    std::ostringstream console;
    run_wave(parse_options({(folder / "grfault.axyz").string()}), console);
    std::vector<std::string> acc;
    for (const auto& row : csv_rows(folder / "wave" / "point-001.csv")) acc.push_back(row.at(1));
    tables.push_back(acc);
  }
  EXPECT_EQ(tables[0], tables[1]);
}

TEST(DuvoreWave, HelpDocumentsTheModelOptions) {
  TempFolder folder;
  const Outcome o = run_tool(folder, "--help");
  const std::string help = read_file(folder / "stdout.txt");
  for (const char* option : {"--site FILE|NAME", "generic-rock-760", "bj97-generic-rock",
                             "--kappa K", "--gmpe", "--vs30 V", "--input FILE", "--origin LON,LAT"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The residual table of a small run, checked against the models themselves at distances worked
// by hand: the fault of the small run is horizontal (dip 0) at 5 km depth, 0 <= x <= 10 km,
// -10 <= y <= 0 km; point 1 (8, -1, 0) km lies above it (Rrup 5 km, Rjb 0), point 2 (12, 3, 0)
// km beyond its corner (Rjb sqrt(13), Rrup sqrt(38) km). Mw = (log10(2.5 * 2000^2 * 1 m *
// 10 km * 10 km * 1e10) - 16.1) / 1.5 = 8.9 / 1.5; rake 0, strike-slip.
TEST(DuvoreWave, ResidualTableOfASmallRun) {
  TempFolder folder;
  const auto run = duvore::testing::run_input(folder, small_model("1").text());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  std::ostringstream console, warnings;
  run_wave(parse_options(
               {(folder / "grfault.axyz").string(), "--free-surface", "--gmpe", "--vs30", "500"}),
           console, warnings);
  EXPECT_EQ(warnings.str(), "");
  const fs::path out = folder / "wave";
  const auto rows = csv_rows(out / "gmpe-residuals.csv");
  // Per point: PGA and PGV by both models, PSA at the 71 periods by BSSA14.
  ASSERT_EQ(rows.size(), 1u + 2 * (2 + 2 + 71));
  EXPECT_EQ(rows[0].front(), "point");
  EXPECT_EQ(rows[0].back(), "residual(ln)");
  const auto intensity = csv_rows(out / "intensity.csv");

  gmpe::Earthquake eq;
  eq.mw = 8.9 / 1.5;
  eq.mechanism = gmpe::Mechanism::strike_slip;
  eq.depth = 5;
  struct Want {
    int row;  // in the table
    const char* measure;
    const char* model;
    double rrup, rjb;
    std::string simulated;  // as intensity.csv prints it
  };
  // intensity.csv: rows x, y, z, RotD50, RotD100, JMA per point; PGA in column 2, PGV in 3.
  const double larger_pga_2 = std::max(std::stod(intensity[7][2]), std::stod(intensity[8][2]));
  // The table: per point PGA (BSSA14, SM99), PGV (BSSA14, SM99), then PSA; point 2 from row 76.
  const Want want[] = {
      {1, "PGA", "BSSA14", 5, 0, intensity[4][2]},
      {76 + 2, "PGV", "BSSA14", std::sqrt(38.0), std::sqrt(13.0), intensity[10][3]},
      {76 + 1, "PGA", "SM99", std::sqrt(38.0), std::sqrt(13.0), ""},
  };
  const gmpe::Bssa14 bssa;
  const gmpe::SiMidorikawa1999 sm;
  for (const Want& w : want) {
    const auto& r = rows[w.row];
    SCOPED_TRACE(w.row);
    EXPECT_EQ(r[5], w.measure);
    EXPECT_EQ(r[8], w.model);
    EXPECT_NEAR(std::stod(r[1]), w.rrup, 1e-6);
    EXPECT_NEAR(std::stod(r[2]), w.rjb, 1e-6);
    gmpe::Site site;
    site.distances.rrup = w.rrup;
    site.distances.rjb = w.rjb;
    site.vs30 = 500;
    const gmpe::Measure m{
        std::string(w.measure) == "PGA" ? gmpe::Quantity::pga : gmpe::Quantity::pgv, 0};
    const gmpe::Prediction p =
        std::string(w.model) == "BSSA14" ? bssa.predict(eq, site, m) : sm.predict(eq, site, m);
    const double simulated = w.simulated.empty() ? larger_pga_2 : std::stod(w.simulated);
    if (!w.simulated.empty()) {
      EXPECT_EQ(r[10], w.simulated);
    }
    EXPECT_NEAR(std::stod(r[10]), simulated, 1e-6 * simulated);
    EXPECT_NEAR(std::stod(r[11]), p.median, 1e-6 * p.median);
    EXPECT_NEAR(std::stod(r[12]), p.sigma, 1e-6);
    EXPECT_NEAR(std::stod(r[13]), std::log(simulated / p.median), 1e-5);
  }
  EXPECT_EQ(rows[1 + 4][5], "PSA");
  EXPECT_EQ(rows[1 + 4][6], "0.1000000E-01");
  const std::string text = read_file(out / "gmpe-residuals.csv");
  EXPECT_NE(text.find("Mw 5.933 (whole fault, as the program computes it), mean rake 0.0 deg "
                      "(strike-slip), dip 0.0 deg, Ztor 5.000 km"),
            std::string::npos);
  EXPECT_NE(text.find("Vs30 500 m/s (--vs30)"), std::string::npos);
  EXPECT_EQ(png_size(read_file(out / "gmpe-bias.png")),
            std::make_pair(gmpe_bias_plot_width, gmpe_bias_plot_height));
  EXPECT_EQ(png_size(read_file(out / "gmpe-distance.png")),
            std::make_pair(gmpe_distance_plot_width, gmpe_distance_plot_height));
  EXPECT_NE(console.str().find("BSSA14 mean ln(simulated/median): PGA"), std::string::npos);
}

// The header line that describes the models' earthquake names the input file however long its
// path: it was once cut at 399 characters, losing Vs30 and its source.
TEST(DuvoreWave, ResidualTableHeaderKeepsALongInputPath) {
  TempFolder folder;
  const auto run = duvore::testing::run_input(folder, small_model("1").text());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  const fs::path deep = folder / std::string(200, 'a') / std::string(200, 'b');
  fs::create_directories(deep);
  fs::copy_file(folder / "varnak2x-in.csv", deep / "in.csv");
  std::ostringstream console, warnings;
  run_wave(parse_options({(folder / "grfault.axyz").string(), "--free-surface", "--gmpe",
                          "--input", (deep / "in.csv").string()}),
           console, warnings);
  const std::string text = read_file(folder / "wave" / "gmpe-residuals.csv");
  const std::string line = "# ground-motion models for " + (deep / "in.csv").string() + ": Mw ";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = text.find('\n', at);
  const std::string tail = "; Vs30 760 m/s (the reference rock of the models, default)";
  EXPECT_EQ(text.substr(end - tail.size(), tail.size()), tail);
}

// What the models are compared with: the input file beside the result file (or --input) must be
// the run's and readable; the program's own stops end the tool as they end the program.
TEST(DuvoreWave, GmpeNeedsTheRunsInputFile) {
  const std::string result = testing::result_file_text(0.5, 1, 3, 2, tagged);
  duvore::testing::TestInput one_point = small_model("1");
  one_point.nob = "1";
  one_point.points = {"1,8000,-1000,0"};
  duvore::testing::TestInput stops = small_model("1");
  stops.rupture = "0,0,0,0,0,1";  // rupture velocity 0
  struct Row {
    const char* name;
    std::string input, args;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {"no input file", "", "--gmpe", 2,
       "duvore-wave: varnak2x-in.csv: cannot open the input file"},
      {"another run's input", one_point.text(), "--gmpe", 2,
       "duvore-wave: varnak2x-in.csv: 1 observation point(s), the result file 2: not the input "
       "file of this run (give --input)\n"},
      {"an input the simulation stops on", stops.text(), "--gmpe", 1,
       "duvore-wave: varnak2x-in.csv: the simulation stops on this input file:\n from Indat:\n"},
      {"--vs30 without --gmpe", small_model("1").text(), "--vs30 500", 1,
       "duvore-wave: --vs30 is for --gmpe\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    write_file(folder / "grfault.axyz", result);
    write_file(folder / "fort.10", changed_listing);
    if (!r.input.empty()) write_file(folder / "varnak2x-in.csv", r.input);
    const Outcome o = run_tool(folder, r.args);
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(o.err.rfind(r.message, 0), 0u) << o.err;
    EXPECT_FALSE(fs::exists(folder / "wave" / "gmpe-residuals.csv"));
  }
}

// --origin: the points of the input file with their longitude and latitude in the frame (and
// their x, y, z as given), in points.csv, the point tables' headers; a point beyond the frame's
// range stops the tool (status 2).
TEST(DuvoreWave, OriginGivesThePointsLongitudeAndLatitude) {
  TempFolder folder;
  const auto run = duvore::testing::run_input(folder, small_model("1").text());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  const Outcome o = run_tool(folder, "--origin 137,35");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto points = csv_rows(folder / "wave" / "points.csv");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], (std::vector<std::string>{"point", "x(m)", "y(m)", "z(m)", "lon", "lat"}));
  const geo::Frame frame({137, 35});
  const double xy[2][2] = {{8000, -1000}, {12000, 3000}};
  for (int i = 0; i < 2; ++i) {
    const auto& row = points[1 + static_cast<std::size_t>(i)];
    EXPECT_EQ(row[0], std::to_string(i + 1));
    EXPECT_EQ(std::stod(row[1]), xy[i][0]);
    EXPECT_EQ(std::stod(row[2]), xy[i][1]);
    const geo::LonLat p = frame.to_lonlat({xy[i][0], xy[i][1]});
    EXPECT_NEAR(std::stod(row[4]), p.lon, 1e-9);
    EXPECT_NEAR(std::stod(row[5]), p.lat, 1e-9);
  }
  EXPECT_LT(std::stod(points[1][4]), 137);  // y = -1000: west
  EXPECT_GT(std::stod(points[1][5]), 35);   // x = 8000: north
  char at[80];
  const geo::LonLat p2 = frame.to_lonlat({12000, 3000});
  std::snprintf(at, sizeof at, "# observation point 2 at lon %.6f, lat %.6f\n", p2.lon, p2.lat);
  EXPECT_NE(read_file(folder / "wave" / "point-002.csv").find(at), std::string::npos);

  duvore::testing::TestInput distant = small_model("1");
  distant.points = {"1,8000,-1000,0", "2,350000,3000,0"};
  write_file(folder / "distant.csv", distant.text());
  const Outcome refused = run_tool(folder, "--origin 137,35 -o distant --input distant.csv");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "duvore-wave: distant.csv: observation point 2: 350.0 km from the origin "
            "137,35, beyond the frame's range of 300.0 km\n");
}

// Warnings: --gmpe on full-space motion; --kappa where the input's fmax filters act within the
// band (fmax 5 Hz below the Nyquist frequency of 10 Hz), and without an input file to look at.
// The shipped site tables are taken by name and set the models' Vs30; the time step without a
// listing is rounded and says so.
TEST(DuvoreWave, WarningsSiteTablesAndTheTimeStep) {
  TempFolder folder;
  duvore::testing::TestInput in = small_model("1");
  in.subfaults = {"1,1.0,0,0,1.0,5,2"};
  const auto run = duvore::testing::run_input(folder, in.text());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  const std::string file = (folder / "grfault.axyz").string();
  {
    std::ostringstream console, warnings;
    run_wave(parse_options({file, "--gmpe", "--kappa", "0.02", "--site", "bj97-generic-rock"}),
             console, warnings);
    EXPECT_NE(warnings.str().find("--gmpe without --free-surface"), std::string::npos);
    EXPECT_NE(warnings.str().find("--kappa 0.02 s and the fmax filters of the input (lowest fmax "
                                  "5 Hz, below the Nyquist frequency 10 Hz)"),
              std::string::npos)
        << warnings.str();
    const std::string text = read_file(folder / "wave" / "gmpe-residuals.csv");
    EXPECT_NE(text.find("# corrections: free surface: none; site amplification: "
                        "bj97-generic-rock (11 rows, log-log); kappa: 0.02 s;"),
              std::string::npos);
    EXPECT_NE(text.find("Vs30 620 m/s (of the site table bj97-generic-rock)"), std::string::npos);
    EXPECT_NE(text.find("# time step: from the run listing"), std::string::npos);
  }
  fs::remove(folder / "fort.10");
  fs::remove(folder / "varnak2x-in.csv");
  {
    std::ostringstream console, warnings;
    run_wave(parse_options(
                 {file, "--sign", "changed", "--kappa", "0.02", "-o", (folder / "w2").string()}),
             console, warnings);
    EXPECT_NE(warnings.str().find("--kappa: no input file"), std::string::npos);
    const std::string text = read_file(folder / "w2" / "point-001.csv");
    EXPECT_NE(text.find("dt = 0.05 s"), std::string::npos);
    EXPECT_NE(text.find("# time step: recovered from the result file's dom"), std::string::npos);
  }
}

// A newcomer's first run: the options tools/example.sh gives duvore-wave (read from the
// script's command line) start the shipped example at rest at every point. A corner of 0.1 Hz,
// whose precursor reaches before the first arrivals at points 1 and 2 (2 to 3 s into the
// record), makes the tool warn and say what to do. The example's result file and listing are
// the golden ones (tests/golden/example).
TEST(DuvoreWave, TheShippedExampleStartsAtRest) {
  TempFolder folder;
  const fs::path golden = fs::path(DUVORE_SOURCE_DIR) / "tests" / "golden" / "example";
  for (const char* name : {"grfault.axyz", "fort.10"}) fs::copy_file(golden / name, folder / name);
  const std::string file = (folder / "grfault.axyz").string();

  std::istringstream script(read_file(fs::path(DUVORE_SOURCE_DIR) / "tools" / "example.sh"));
  const std::string command = "build/duvore-wave run/grfault.axyz";
  std::vector<std::string> args = {file};
  std::string line;
  while (std::getline(script, line))
    if (line.starts_with(command)) {
      std::istringstream words(line.substr(command.size()));
      for (std::string w; words >> w;) args.push_back(w);
      break;
    }
  ASSERT_FALSE(line.empty()) << "no line \"" << command << " ...\" in tools/example.sh";
  {
    std::ostringstream console, warnings;
    run_wave(parse_options(args), console, warnings);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_NE(console.str().find("point 3/3"), std::string::npos) << console.str();
  }
  {
    std::ostringstream console, warnings;
    run_wave(parse_options({file, "--highpass", "0.1", "-o", (folder / "w01").string()}), console,
             warnings);
    EXPECT_NE(warnings.str().find("does not start at rest at point(s) 1, 2 ("), std::string::npos)
        << warnings.str();
    EXPECT_NE(warnings.str().find("high-pass at 0.1 Hz reaches before the first arrival"),
              std::string::npos)
        << warnings.str();
    EXPECT_NE(warnings.str().find("To start at rest, raise the --highpass corner"),
              std::string::npos)
        << warnings.str();
  }
}

// Regression: an output named like an input replaced it (a result file called intensity.csv,
// "-o ." beside it). An output folder in which an output would be one of the run's inputs, in
// any spelling of the path, is refused before anything is computed, and the input stays.
TEST(DuvoreWave, OutputsNeverReplaceInputs) {
  const TempFolder folder;
  const std::string result = testing::result_file_text(0.5, 1, 3, 2, tagged);
  write_file(folder / "intensity.csv", result);
  write_file(folder / "point-002.png", result);
  write_file(folder / "fort.10", changed_listing);
  write_file(folder / "response-spectra.csv", "0.1 1\n100 1\n");
  fs::create_directory(folder / "sub");
  write_file(folder / "sub" / "grfault.axyz", result);
  write_file(folder / "sub" / "fort.10", changed_listing);
  fs::create_hard_link(folder / "sub" / "fort.10", folder / "sub" / "point-001.csv");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"intensity.csv -o .", "-o: ./intensity.csv would replace the input intensity.csv"},
      {"point-002.png -o sub/..", "-o: sub/../point-002.png would replace the input point-002.png"},
      {"sub/grfault.axyz --site response-spectra.csv -o .",
       "-o: ./response-spectra.csv would replace the input response-spectra.csv"},
      {"sub/grfault.axyz -o sub", "-o: sub/point-001.csv would replace the input sub/fort.10"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_tool(folder, c.args);
    EXPECT_EQ(o.status, 1) << c.args << "\n" << o.err;
    EXPECT_EQ(o.err, "duvore-wave: " + c.message +
                         " (the same file); give another -o DIR\n(duvore-wave --help lists the "
                         "options)\n")
        << c.args;
    EXPECT_EQ(o.out, "") << c.args;
  }
  EXPECT_EQ(read_file(folder / "intensity.csv"), result);
  EXPECT_EQ(read_file(folder / "point-002.png"), result);
  EXPECT_EQ(read_file(folder / "response-spectra.csv"), "0.1 1\n100 1\n");
  EXPECT_EQ(read_file(folder / "sub" / "fort.10"), changed_listing);
  // The same inputs into a folder of their own run.
  EXPECT_EQ(run_tool(folder, "sub/grfault.axyz -o out").status, 0);
}

}  // namespace
}  // namespace duvore::wave
