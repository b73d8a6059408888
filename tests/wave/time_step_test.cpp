// The run's time step from the listing, or rounded from the result file.
#include "wave/time_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

constexpr double pi = std::numbers::pi;

// What the program prints for a run of nt samples of dt: dom with six decimals in the result
// file, and in the listing dt with four and dom with seven (printf rounds as its formatter does).
double printed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return std::stod(buf);
}
ResultSpectra result_of(int nt, double dt) {
  ResultSpectra r;
  r.nom = nt / 2;
  r.dom = printed(2 * pi / (nt * dt), 6);
  return r;
}
ListingGrid listing_of(int nt, double dt) {
  return {nt, printed(dt, 4), nt / 2, printed(2 * pi / (nt * dt), 7), "fort.10:5"};
}

TEST(TimeStep, ShortestDecimal) {
  EXPECT_EQ(shortest_decimal(0.00999997, 0.01000003), 0.01);
  EXPECT_EQ(shortest_decimal(0.012345599, 0.012345601), 0.0123456);
  EXPECT_EQ(shortest_decimal(1.04, 1.06), 1.05);
  EXPECT_EQ(shortest_decimal(0.0999, 0.1002), 0.1);
  EXPECT_EQ(shortest_decimal(0.25, 0.25), 0.25);
}

// The input's step exactly: from the listing when there is one, whatever its digits; from the
// result file's six decimals of dom alone, the shortest decimal they allow, which is the input's
// step for the usual short steps.
TEST(TimeStep, TheInputsStep) {
  struct Row {
    int nt;
    double dt;
  };
  for (const Row& row : {Row{4096, 0.01}, Row{64, 0.05}, Row{8192, 0.005}, Row{4096, 0.0123456},
                         Row{2048, 0.00125}, Row{512, 0.02}}) {
    SCOPED_TRACE(::testing::Message() << row.nt << " samples of " << row.dt);
    const ResultSpectra r = result_of(row.nt, row.dt);
    const TimeStep with = exact_time_step(r, listing_of(row.nt, row.dt));
    EXPECT_EQ(with.dt, row.dt);
    EXPECT_TRUE(with.from_listing);
    EXPECT_NE(with.description.find("from the run listing fort.10"), std::string::npos);
    const TimeStep without = exact_time_step(r, std::nullopt);
    EXPECT_FALSE(without.from_listing);
    EXPECT_NE(without.description.find("rounded"), std::string::npos);
    // Without the listing the step is within the six decimals' reach of the input's.
    EXPECT_NEAR(without.dt, row.dt, 5e-7 / r.dom * row.dt);
    if (row.dt != 0.0123456) {
      EXPECT_EQ(without.dt, row.dt);
    }
  }
  // The step the printed dom gives unrounded is off by a part in ten million.
  const ResultSpectra r = result_of(4096, 0.01);
  EXPECT_NE(pi / (r.nom * r.dom), 0.01);
}

TEST(TimeStep, ListingOfAnotherRun) {
  const ResultSpectra r = result_of(4096, 0.01);
  // Other frequencies.
  EXPECT_THROW(exact_time_step(r, listing_of(2048, 0.01)), WaveError);
  // The same samples but another step.
  try {
    exact_time_step(r, listing_of(4096, 0.02));
    ADD_FAILURE() << "accepted";
  } catch (const WaveError& e) {
    EXPECT_NE(std::string(e.what()).find("fort.10:5: the listing's time step 0.02 s"),
              std::string::npos)
        << e.what();
  }
}

const char* const grid_lines =
    " FROM Indat:\n\n\n"
    " Num. of Time, Delta Time and Min. Period (s)= 4096  0.0100  0.0200\n"
    " Num. of Omega, and Delta Omega (rad/sec) = 2048 0.1533981\n";

TEST(ListingGrid, ReadsTheTwoLines) {
  std::istringstream in(grid_lines);
  const auto g = read_listing_grid(in, "fort.10");
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->nt, 4096);
  EXPECT_EQ(g->dt, 0.01);
  EXPECT_EQ(g->nom, 2048);
  EXPECT_EQ(g->dom, 0.1533981);
  EXPECT_EQ(g->place, "fort.10:4");
  std::istringstream none(" FROM Indat:\n");
  EXPECT_FALSE(read_listing_grid(none, "fort.10").has_value());
}

TEST(ListingGrid, RejectsDamagedOrAppendedListings) {
  struct Row {
    std::string text, message;
  };
  const std::string time = " Num. of Time, Delta Time and Min. Period (s)= 4096  0.0100  0.0200\n";
  const std::string omega = " Num. of Omega, and Delta Omega (rad/sec) = 2048 0.1533981\n";
  const Row rows[] = {
      {time,
       "fort.10: the time grid is printed only in part (\" Num. of Omega, and Delta Omega "
       "(rad/sec) =\" is missing)"},
      {time + omega + time, "fort.10:3: a second time grid: the listing holds more than one run"},
      {" Num. of Time, Delta Time and Min. Period (s)= 4096  *******  0.0200\n" + omega,
       "fort.10:1: cannot read the number of samples and time step: \" Num. of Time, Delta Time "
       "and Min. Period (s)= 4096  *******  0.0200\""},
  };
  for (const Row& r : rows) {
    std::istringstream in(r.text);
    try {
      read_listing_grid(in, "fort.10");
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const WaveError& e) {
      EXPECT_EQ(e.what(), r.message);
    }
  }
}

}  // namespace
}  // namespace duvore::wave
