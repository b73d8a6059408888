// Ticks of the logarithmic colour bars and axes: steps of 1, 2, 5 or finer, enough to read a
// value off.
#include <gtest/gtest.h>

#include <vector>

#include "wave/plot.h"

namespace duvore::wave {
namespace {

TEST(LogTicks, TheCoarsestSetWithEnoughTicks) {
  const struct {
    double lo, hi;
    std::vector<double> ticks;
  } cases[] = {
      {0.01, 100, {0.01, 0.1, 1, 10, 100}},      // decades suffice
      {0.03, 2.5, {0.05, 0.1, 0.2, 0.5, 1, 2}},  // 1, 2, 5
      {0.36, 3.44, {0.5, 0.7, 1, 2, 3}},         // 1, 2, 3, 5, 7
      {1.05, 1.9, {1.2, 1.5}},                   // the finest set, too few
      {0.2, 0.2, {0.2}},                         // one value: the tick at it
  };
  for (const auto& c : cases) {
    const std::vector<double> t = log_ticks(c.lo, c.hi);
    ASSERT_EQ(t.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], c.ticks[i]) << c.lo;
  }
  EXPECT_TRUE(log_ticks(0, 1).empty());
  EXPECT_EQ(tick_label(0.2), "0.2");
  EXPECT_EQ(tick_label(2000), "2000");
  EXPECT_EQ(tick_label(500), "500");
}

}  // namespace
}  // namespace duvore::wave
