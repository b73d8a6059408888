// The sites file reader, its messages, and grids.
#include "ensemble/sites.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fmtio/failure.h"

namespace duvore::ensemble {
namespace {

std::vector<Site> read(const std::string& text) {
  std::istringstream in(text);
  return read_sites(in, "sites.csv");
}

TEST(EnsembleSites, ReadsWhatSpreadsheetsWrite) {
  const std::vector<Site> s = read(
      "\xEF\xBB\xBF Name , X,y,Z ,VS30\r\n"
      "A,1000,-2000.5,0,760\r\n"
      "\r\n"
      "# a comment\n"
      "  B site ,\t3e3, 4 , 10.25 , 250  \n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "A");
  EXPECT_EQ(s[0].x, 1000);
  EXPECT_EQ(s[0].y, -2000.5);
  EXPECT_EQ(s[0].vs30, 760);
  EXPECT_EQ(s[1].name, "B site");
  EXPECT_EQ(s[1].x, 3000);
  EXPECT_EQ(s[1].z, 10.25);
  const std::vector<Site> plain = read("name,x,y,z\nP,1,2,3");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].vs30.has_value());
}

TEST(EnsembleSites, BadFilesNameTheLine) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "sites.csv:1: empty file, expected the header name,x,y,z"},
      {"x,y,z\n",
       "sites.csv:1: expected the header name,x,y,z or name,x,y,z,vs30, found \"x,y,z\""},
      {"name,x,y,z\n", "sites.csv:1: no sites after the header"},
      {"name,x,y,z\nA,1,2\n", "sites.csv:2: expected 4 fields, found 3"},
      {"name,x,y,z\nA,1,2,3,4\n", "sites.csv:2: expected 4 fields, found 5"},
      {"name,x,y,z\nA,1,abc,3\n", "sites.csv:2: y of site A: \"abc\" is not a finite number"},
      {"name,x,y,z\nA,1,2,\n", "sites.csv:2: z of site A: \"\" is not a finite number"},
      {"name,x,y,z\nA,1,2,nan\n", "sites.csv:2: z of site A: \"nan\" is not a finite number"},
      {"name,x,y,z\nA,1,2,1e999\n", "sites.csv:2: z of site A: \"1e999\" is not a finite number"},
      {"name,x,y,z\n,1,2,3\n", "sites.csv:2: empty site name"},
      {"name,x,y,z\n\"A\",1,2,3\n", "sites.csv:2: site names are written without quotes: \"A\""},
      {"name,x,y,z\nA,1,2,3\n\nA,4,5,6\n", "sites.csv:4: site A appears twice"},
      {"name,x,y,z,vs30\nA,1,2,3,0\n", "sites.csv:2: vs30 of site A must be positive"},
      // Regressions: control characters in names were copied into every table (a carriage
      // return splits a row for any CSV reader) and echoed raw to the terminal.
      {"name,x,y,z\nA\rB,1,2,3\n",
       "sites.csv:2: site name \"A\\rB\" holds a control character (tab, carriage return, NUL, "
       "escape, ...)"},
      {"name,x,y,z\nA\tB,1,2,3\n",
       "sites.csv:2: site name \"A\\tB\" holds a control character (tab, carriage return, NUL, "
       "escape, ...)"},
      {std::string("name,x,y,z\nA\0B,1,2,3\n", 21),
       "sites.csv:2: site name \"A\\x00B\" holds a control character (tab, carriage return, "
       "NUL, escape, ...)"},
      {"name,x,y,z\n\x1B[2J,1,2,3\n",
       "sites.csv:2: site name \"\\x1B[2J\" holds a control character (tab, carriage return, "
       "NUL, escape, ...)"},
      {"name,x,y,z\nA,1,\x1B[2J,3\n",
       "sites.csv:2: y of site A: \"\\x1B[2J\" is not a finite number"},
      {"\x1B[2Jname,x,y,z\n",
       "sites.csv:1: expected the header name,x,y,z or name,x,y,z,vs30, found \"\\x1B[2Jname,x,y,"
       "z\""},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Failure& f) {
      EXPECT_EQ(f.status, ExitStatus::input) << c.text;
      EXPECT_EQ(std::string(f.what()), c.message) << c.text;
    }
  }
}

// Numbers as spreadsheets and users write them: a leading '+' (once refused as not a number)
// and a value below the smallest double (once called not finite), which reads as its nearest
// double, as every decimal does.
TEST(EnsembleSites, NumbersWithAPlusSignOrBelowTheSmallestDouble) {
  const std::vector<Site> s = read("name,x,y,z,vs30\nA,+15000,1e-400,-1e-400,+760\n");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].x, 15000);
  EXPECT_EQ(s[0].y, 0);
  EXPECT_EQ(s[0].z, 0);
  EXPECT_EQ(s[0].vs30, 760);
  for (const char* bad : {"++1", "+-1", "+", "1e400", "-1e400"}) {
    try {
      read(std::string("name,x,y,z\nA,") + bad + ",0,0\n");
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()),
                std::string("sites.csv:2: x of site A: \"") + bad + "\" is not a finite number");
    }
  }
}

// A folder given as the sites file was reported as an empty file.
TEST(EnsembleSites, AFolderIsNotASitesFile) {
  const std::string folder = ::testing::TempDir();
  try {
    read_sites(folder);
    ADD_FAILURE() << "accepted the folder " << folder;
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, ExitStatus::input);
    EXPECT_EQ(std::string(f.what()), folder + ": is a folder; --sites takes a file of sites");
  }
}

TEST(EnsembleSites, GridRowByRow) {
  const GridSpec g{0, 1000, 500, -100, 100, 100};
  const std::vector<Site> s = grid_sites(g);
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[0].name, "x0-y0");
  EXPECT_EQ(s[1].x, 500);
  EXPECT_EQ(s[1].y, -100);
  EXPECT_EQ(s[5].name, "x2-y1");
  EXPECT_EQ(s[5].x, 1000);
  EXPECT_EQ(s[5].y, 0);
  EXPECT_EQ(s[8].z, 0);
  // A step that does not divide the span stops short of the end; rounding does not lose it.
  EXPECT_EQ(grid_shape({0, 1, 0.3, 0, 0.3, 0.1}).nx, 4);
  EXPECT_EQ(grid_shape({0, 1, 0.3, 0, 0.3, 0.1}).ny, 4);
  EXPECT_EQ(grid_shape({0, 0, 1, 0, 0, 1}).nx, 1);
  try {
    grid_sites({0, 1e6, 1, 0, 1e6, 1});
    ADD_FAILURE() << "a grid of 1e12 sites";
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, ExitStatus::stopped);
  }
}

}  // namespace
}  // namespace duvore::ensemble
