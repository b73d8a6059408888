// The generator against values worked out from Park and Miller's recurrence and the mask.
#include "source/ran0.h"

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

}  // namespace
}  // namespace duvore
