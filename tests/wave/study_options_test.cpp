// The code the two study programs share on their command lines: numbers, the parser's rules,
// the corrections group and the lines that head their tables.
#include "wave/study_options.h"

#include <gtest/gtest.h>

#include "wave/app.h"
#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

std::string usage_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const UsageError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(StudyOptions, NumbersWithTheirSignsAndRanges) {
  const struct {
    const char* text;
    double value;
  } good[] = {{"+15000", 15000}, {"-2.5e3", -2500}, {"+.5", 0.5}, {"1e-310", 1e-310},
              {"0", 0},          {"1e-400", 0}};  // below the smallest double: its nearest, as in
                                                  // the sites file
  for (const auto& g : good) EXPECT_EQ(parse_number("--x", g.text), g.value) << g.text;
  EXPECT_EQ(parse_count("--n", "+7", 1), 7);

  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"-1e400",
       "--x: \"-1e400\" is out of range: its magnitude overflows (above the largest double, "
       "about 1.8e308)"},
      {"+-5", "--x: expected a number, found \"+-5\""},
      {"++5", "--x: expected a number, found \"++5\""},
      {"+", "--x: expected a number, found \"+\""},
      {"inf", "--x: expected a number, found \"inf\""},
      {"nan", "--x: expected a number, found \"nan\""},
      {" 5", "--x: expected a number, found \" 5\""},
      {"0x10", "--x: expected a number, found \"0x10\""},
  };
  for (const auto& b : bad)
    EXPECT_EQ(usage_message([&] { parse_number("--x", b.text); }), b.message);
  EXPECT_EQ(usage_message([] { parse_count("--n", "+-7", 1); }),
            "--n: expected a whole number, found \"+-7\"");
}

// The tool refuses an option given twice, a flag as much as an option with a value.
TEST(StudyOptions, AnOptionGivenTwiceIsRefused) {
  EXPECT_EQ(usage_message([] {
              parse_options({"--kappa", "0.01", "--kappa", "0.02"});
            }),
            "--kappa: given twice");
  EXPECT_EQ(usage_message([] {
              parse_options({"--free-surface", "a.axyz", "--free-surface"});
            }),
            "--free-surface: given twice");
  EXPECT_EQ(usage_message([] { parse_options({"-h", "--help"}); }), "--help: given twice");
}

// --help: the option and its value in a column of 22, the help's lines beneath each other, a
// longer option followed by two blanks.
TEST(StudyOptions, HelpLinesLineUp) {
  CommandLine cl;
  cl.heading("Group:");
  cl.flag("-h, --help", "this text", [] {});
  cl.value("--site", "FILE|NAME", "first line\nsecond line", [](const std::string&) {});
  cl.value("--grid", "XMIN,XMAX,DX,YMIN", "a grid", [](const std::string&) {});
  EXPECT_EQ(cl.help(),
            "Group:\n"
            "  -h, --help          this text\n"
            "  --site FILE|NAME    first line\n"
            "                      second line\n"
            "  --grid XMIN,XMAX,DX,YMIN  a grid\n");
}

// The notes of plots and the line that describes the models' earthquake: every correction is
// named, and a long input path is kept whole.
TEST(StudyOptions, NotesAndHeaderLines) {
  Corrections c;
  c.free_surface = true;
  c.kappa = 0.02;
  c.lowpass = 20;
  EXPECT_EQ(corrections_notes(c),
            "free surface x2 | site none | kappa 0.02 s | high-pass none | low-pass 20 Hz");
  GmpeScenario g;
  g.earthquake.mw = 6.5;
  g.earthquake.dip = 90;
  const std::string path(600, 'p');
  const std::string line = models_header_line(path, g, "760 m/s (--vs30)");
  EXPECT_EQ(line.substr(0, 26 + path.size()), "ground-motion models for " + path + ":");
  EXPECT_EQ(line.substr(line.size() - 23), "; Vs30 760 m/s (--vs30)");
}

}  // namespace
}  // namespace duvore::wave
