#include "wave/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "wave/fixture.h"
#include "wave/plot.h"

namespace duvore::wave {
namespace {

namespace fs = std::filesystem;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            (std::string("duvore-wave-") + info->test_suite_name() + "-" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::vector<std::vector<std::string>> read_csv(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Two points of a result file written conjugated (the listing says CHANGED): point 1 holds the
// acceleration pulse g''(t) of a Gaussian of width s at t0 (peak 1/s^2 at t0, see the waveform
// tests), point 2 the same pulse doubled and 2 s later, on x only; y and z are zero.
struct PulseRun {
  static constexpr double kPeriod = 20, kT0 = 6, kS = 0.3;
  static constexpr int kNom = 150;  // 300 samples, not a power of two
  static std::string file_text(double delay_sign) {
    const double dom = 2 * kPi / kPeriod;
    return testing::result_file_text(dom, 1, kNom, 2, [&](int iob, int k) {
      const double w = k * dom;
      const double t0 = kT0 + (iob == 2 ? 2.0 : 0.0);
      cd a = (iob == 2 ? 2.0 : 1.0) * -w * w * kS * std::sqrt(2 * kPi) *
             std::exp(-kS * kS * w * w / 2) * std::exp(cd(0, -delay_sign * w * t0));
      return std::array<cd, 3>{a, cd{}, cd{}};
    });
  }
};

// The whole tool on a small file: the tables have their layout, and the numbers in them are
// the analytic ones. dom is printed with six decimals (relative 1e-6 on the time axis) and the
// spectra with five digits, so peaks agree to 1e-4 relative and times to a sample.
TEST(RunWave, WritesTablesWithAnalyticValues) {
  TempDir dir;
  write_file(dir.path() / "grfault.axyz", PulseRun::file_text(+1));
  write_file(dir.path() / "fort.10", "\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\n");
  Options o = parse_options({(dir.path() / "grfault.axyz").string(), "--out",
                             (dir.path() / "out").string(), "--no-plots", "--periods", "0.001,1"});
  std::ostringstream console;
  run_wave(o, console);
  EXPECT_NE(console.str().find("signs of imaginary parts: changed"), std::string::npos);

  const auto wave = read_csv(dir.path() / "out" / "wave-001.csv");
  ASSERT_EQ(wave.size(), 1u + 2 * PulseRun::kNom);
  EXPECT_EQ(wave[0].size(), 10u);
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "wave-002.csv"));

  const auto im = read_csv(dir.path() / "out" / "intensity.csv");
  ASSERT_EQ(im.size(), 1u + 2 * 3);
  ASSERT_EQ(im[0].size(), 13u);
  EXPECT_EQ(im[0][2], "PGA(m/s2)");
  const double dt = PulseRun::kPeriod / (2 * PulseRun::kNom);
  const double pga = 1 / (PulseRun::kS * PulseRun::kS);
  struct Row {
    int line;
    const char* point;
    const char* component;
    double pga, t_pga;
  };
  for (const Row& r : {Row{1, "1", "x", pga, PulseRun::kT0}, Row{2, "1", "y", 0, 0},
                       Row{4, "2", "x", 2 * pga, PulseRun::kT0 + 2}}) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(im[r.line][0], r.point);
    EXPECT_EQ(im[r.line][1], r.component);
    EXPECT_NEAR(std::stod(im[r.line][2]), r.pga, 1e-4 * pga);
    EXPECT_NEAR(std::stod(im[r.line][3]), r.t_pga, dt);
  }
  // Arias intensity of g'': pi/(2g) * 3 sqrt(pi) / (4 s^3); four times that for point 2.
  const double arias = kPi / (2 * 9.80665) * 3 * std::sqrt(kPi) / (4 * std::pow(PulseRun::kS, 3));
  EXPECT_NEAR(std::stod(im[1][8]), arias, 1e-4 * arias);
  EXPECT_NEAR(std::stod(im[4][8]), 4 * arias, 4e-4 * arias);

  const auto rs = read_csv(dir.path() / "out" / "response-spectra.csv");
  ASSERT_EQ(rs.size(), 1u + 2 * 3 * 2);
  EXPECT_EQ(rs[1][3].substr(0, 6), "1.0000");
  // The stiff oscillator follows the ground (see the oscillator tests).
  EXPECT_NEAR(std::stod(rs[1][6]), pga, 2e-3 * pga);
}

// The listing decides the direction of time: the same file read as NOT CHANGED puts the pulse
// at T - t0; with no listing at all the tool refuses to guess.
TEST(RunWave, SignComesFromTheListingOrTheOption) {
  TempDir dir;
  const fs::path result = dir.path() / "grfault.axyz";
  write_file(result, PulseRun::file_text(+1));
  auto pga_time = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {result.string(), "--out",     (dir.path() / "out").string(),
                                     "--no-plots",    "--periods", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream console;
    run_wave(parse_options(args), console);
    return std::stod(read_csv(dir.path() / "out" / "intensity.csv")[1][3]);
  };
  const double dt = PulseRun::kPeriod / (2 * PulseRun::kNom);
  try {
    pga_time({});
    ADD_FAILURE() << "ran without knowing the sign";
  } catch (const WaveError& e) {
    const std::string want = "cannot tell how the imaginary parts of " + result.string() +
                             " are signed: no run listing " + (dir.path() / "fort.10").string() +
                             "; give --listing or --sign changed|not-changed";
    EXPECT_EQ(e.what(), want);
  }
  EXPECT_NEAR(pga_time({"--sign", "changed"}), PulseRun::kT0, dt);
  EXPECT_NEAR(pga_time({"--sign", "not-changed"}), PulseRun::kPeriod - PulseRun::kT0, dt);
  const fs::path listing = dir.path() / "other.10";
  write_file(listing, " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED\n");
  EXPECT_NEAR(pga_time({"--listing", listing.string()}), PulseRun::kPeriod - PulseRun::kT0, dt);
  // The option wins over the listing.
  EXPECT_NEAR(pga_time({"--listing", listing.string(), "--sign", "changed"}), PulseRun::kT0, dt);
}

TEST(RunWave, WritesPngPlots) {
  if (!plots_available()) GTEST_SKIP() << "built without PLplot";
  TempDir dir;
  write_file(dir.path() / "grfault.axyz", PulseRun::file_text(+1));
  std::ostringstream console;
  run_wave(parse_options({(dir.path() / "grfault.axyz").string(), "--sign", "changed", "--out",
                          (dir.path() / "out").string()}),
           console);
  for (const char* name : {"wave-001.png", "response-001.png", "wave-002.png"}) {
    std::ifstream png(dir.path() / "out" / name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
  }
}

TEST(ParseOptions, Defaults) {
  const Options o = parse_options({});
  EXPECT_EQ(o.result_file, "grfault.axyz");
  EXPECT_FALSE(o.sign.has_value());
  EXPECT_EQ(o.damping, 0.05);
  EXPECT_TRUE(o.periods.empty());
  EXPECT_TRUE(o.plots);
}

TEST(ParseOptions, RejectsBadArguments) {
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  const Row rows[] = {
      {{"--sign", "minus"}, "--sign: expected changed or not-changed, found \"minus\""},
      {{"--sign"}, "--sign: missing value"},
      {{"--damping", "1"}, "--damping: need 0 <= Z < 1"},
      {{"--damping", "0.05x"}, "--damping: not a number: \"0.05x\""},
      {{"--periods", "0.1,-1"}, "--periods: periods must be positive"},
      {{"--periods", ""}, "--periods: no periods given"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"a.axyz", "b.axyz"}, "more than one result file: a.axyz, b.axyz"},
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

// Each kind of failure has its own exit status and one message line.
TEST(ReportFailure, MapsFailuresToExitStatuses) {
  auto status = [](auto thrown) {
    std::ostringstream err;
    try {
      throw thrown;
    } catch (const WaveError&) {
      const WaveExit code = report_failure(err);
      return std::make_pair(code, err.str().substr(0, err.str().find('\n')));
    }
  };
  EXPECT_EQ(status(UsageError("u")),
            std::make_pair(WaveExit::bad_usage, std::string("duvore-wave: u")));
  EXPECT_EQ(status(WriteError("w")),
            std::make_pair(WaveExit::write_failed, std::string("duvore-wave: w")));
  EXPECT_EQ(status(WaveError("f:3: x")),
            std::make_pair(WaveExit::bad_input, std::string("duvore-wave: f:3: x")));
}

}  // namespace
}  // namespace duvore::wave
