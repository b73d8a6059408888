// The generator against values worked out from Park and Miller's recurrence and the mask.
#include "random/ran0.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace duvore {
namespace {

struct Draw {
  double value;
  std::int32_t state;
};

struct Sequence {
  std::int32_t seed;
  std::vector<Draw> draws;
};

TEST(Ran0, SequencesFromKnownSeeds) {
  const Sequence cases[] = {
      {1,
       {{0.24258612526701118, 408344269},
        {0.1450073626567644, 366231752},
        {0.13874417223909133, 379160413}}},
      {999, {{0.24582624214041338, 405594847}}},
      // Unmasked 0, 2^31 - 1 and -(2^31 - 1) are all 0 modulo 2^31 - 1: a fixed point.
      {123459876, {{0.0, 123459876}, {0.0, 123459876}}},
      {2024023771, {{0.0, 123459876}, {0.0, 123459876}}},
      {-2024023771, {{0.0, 123459876}, {0.0, 123459876}}},
  };
  for (const Sequence& c : cases) {
    std::int32_t idum = c.seed;
    for (std::size_t i = 0; i < c.draws.size(); ++i) {
      EXPECT_EQ(ran0(idum), c.draws[i].value) << "seed " << c.seed << " draw " << i + 1;
      EXPECT_EQ(idum, c.draws[i].state) << "seed " << c.seed << " draw " << i + 1;
    }
  }
}

TEST(Ran0, ExtremeStatesStayInTheUnitInterval) {
  for (std::int32_t seed : {INT32_MIN, INT32_MAX, -1, 0}) {
    std::int32_t idum = seed;
    for (int i = 0; i < 100; ++i) {
      const double r = ran0(idum);
      EXPECT_GE(r, 0.0);
      EXPECT_LT(r, 1.0);
    }
  }
}

// The skip-ahead against stepping the generator one draw at a time: small and large counts,
// the states that the input accepts and the extreme 32-bit states that ran0 also accepts.
TEST(Ran0, SkipAheadEqualsStepping) {
  const std::int32_t seeds[] = {1,         2,         999, -7,         123459876, 2024023771,
                                INT32_MIN, INT32_MAX, 0,   -123456789, 1000000007};
  const std::uint64_t marks[] = {0, 1, 2, 3, 17, 1000, 65536, 1663382};
  for (std::int32_t seed : seeds) {
    std::int32_t stepped = seed;
    std::uint64_t done = 0;
    for (std::uint64_t mark : marks) {
      for (; done < mark; ++done) ran0(stepped);
      EXPECT_EQ(ran0_skip(seed, mark), stepped) << "seed " << seed << ", " << mark << " draws";
    }
    // Skips compose, and the next draw from a skipped state is the stepped stream's.
    EXPECT_EQ(ran0_skip(ran0_skip(seed, 1000), 1662382), stepped) << "seed " << seed;
    std::int32_t from_skip = ran0_skip(seed, 1663382);
    EXPECT_EQ(ran0(from_skip), ran0(stepped)) << "seed " << seed;
    EXPECT_EQ(from_skip, stepped) << "seed " << seed;
  }
}

// 16807 is a primitive root of 2^31 - 1: every non-zero state comes back after exactly
// 2^31 - 2 draws and not after half of them (a check of the exponentiation at counts that
// cannot be stepped in a test).
TEST(Ran0, SkipAheadHasTheGeneratorsPeriod) {
  constexpr std::uint64_t period = 2147483646;
  for (std::int32_t seed : {1, 999, 408344269}) {
    const std::int32_t first = ran0_skip(seed, 1);
    EXPECT_EQ(ran0_skip(first, period), first) << "seed " << seed;
    EXPECT_NE(ran0_skip(first, period / 2), first) << "seed " << seed;
    EXPECT_EQ(ran0_skip(first, 5 * period + 3), ran0_skip(first, 3)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace duvore
