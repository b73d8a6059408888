#include "wave/corrections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

// Gains by hand: (fc/f)^8 or (f/fc)^8 at ratios 1, 2 and 10.
TEST(Butterworth, GainsOfOrderFour) {
  struct Row {
    double f, fc, highpass, lowpass;
  };
  const Row rows[] = {
      {1, 1, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
      {2, 1, 1 / std::sqrt(1 + 1 / 256.0), 1 / std::sqrt(257.0)},
      {0.5, 1, 1 / std::sqrt(257.0), 1 / std::sqrt(1 + 1 / 256.0)},
      {10, 1, 1 / std::sqrt(1 + 1e-8), 1 / std::sqrt(1 + 1e8)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.f);
    EXPECT_NEAR(butterworth_highpass_gain(r.f, r.fc), r.highpass, 1e-15);
    EXPECT_NEAR(butterworth_lowpass_gain(r.f, r.fc), r.lowpass, 1e-15);
  }
  EXPECT_EQ(butterworth_highpass_gain(0, 1), 0.0);
}

// The rows (0.5 Hz, 2), (5 Hz, 0.2), (50 Hz, 0.2): log-log interpolation is a power law
// between rows, f^-1 times 1 on the first interval (2 at 0.5 Hz, 0.2 at 5 Hz), so the geometric
// midpoint sqrt(0.5 * 5) gets sqrt(2 * 0.2); flat on the second interval; end values outside.
TEST(SiteTable, InterpolatesLogLogAndHoldsTheEnds) {
  std::istringstream in("# site amplification\n0.5, 2\n\n5\t0.2\n 50 ; 0.2 \r\n");
  const SiteTable t = read_site_table(in, "site.csv");
  EXPECT_EQ(t.rows(), 3u);
  struct Row {
    double f, factor;
  };
  const Row rows[] = {{0.1, 2}, {0.5, 2},  {1, 1},    {std::sqrt(2.5), std::sqrt(0.4)},
                      {5, 0.2}, {20, 0.2}, {100, 0.2}};
  for (const Row& r : rows) EXPECT_NEAR(t.factor(r.f), r.factor, 1e-14) << r.f;
}

TEST(SiteTable, RejectsMalformedTablesWithTheirPlace) {
  struct Row {
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"", "s:1: no rows: expected lines of frequency (Hz) and amplification factor"},
      {"# only\n", "s:1: no rows: expected lines of frequency (Hz) and amplification factor"},
      {"1 2\nfreq,amp\n",
       "s:2: expected two numbers (frequency in Hz, amplification factor), found \"freq,amp\""},
      {"1 2 3\n", "s:1: expected two numbers (frequency in Hz, amplification factor), found 3"},
      {"1\n", "s:1: expected two numbers (frequency in Hz, amplification factor), found 1"},
      {"0 2\n", "s:1: the frequency must be positive"},
      {"1 2\n1 3\n", "s:2: the frequencies must increase from row to row"},
      {"1 0\n",
       "s:1: the amplification factor must be positive (it is interpolated on logarithmic axes)"},
      {"1 nan\n",
       "s:1: expected two numbers (frequency in Hz, amplification factor), found "
       "\"1 nan\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::istringstream in(r.text);
    try {
      read_site_table(in, "s");
      ADD_FAILURE() << "accepted";
    } catch (const WaveError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

}  // namespace
}  // namespace duvore::wave
