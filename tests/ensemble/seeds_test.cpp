// The seeds of realization r against stepping the generator, and the draw budget B.
#include "ensemble/seeds.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "random/ran0.h"

namespace duvore::ensemble {
namespace {

// Realization r's streams start where realization 0's would be after r * B draws: stepping
// the generator draw by draw from the input file's states must reach the same states.
TEST(EnsembleSeeds, RealizationStartsWhereSteppingGets) {
  const Seeds input{321, 13};
  const std::int64_t b = 131136;  // the shipped example: 32 sub-faults, nom 2048
  Seeds stepped = input;
  for (int r = 0; r < 4; ++r) {
    const Seeds s = realization_seeds(input, r, b);
    EXPECT_EQ(s.phase, stepped.phase) << "realization " << r;
    EXPECT_EQ(s.rupture, stepped.rupture) << "realization " << r;
    for (std::int64_t d = 0; d < b; ++d) {
      ran0(stepped.phase);
      ran0(stepped.rupture);
    }
  }
}

// B is the larger budget of the two streams; the limit keeps r * B + B within the period.
TEST(EnsembleSeeds, BudgetAndLimit) {
  EXPECT_EQ(draws_per_realization(1663382, 202), 1663382);
  EXPECT_EQ(draws_per_realization(4, 202), 202);  // one sub-fault of a tiny grid, same phases
  EXPECT_EQ(draws_per_realization(0, 0), 1);
  EXPECT_EQ(realization_limit(1663382), 1291);  // full capacity
  EXPECT_EQ(realization_limit(131136), 16376);  // the shipped example
  for (std::int64_t b : {1663382LL, 131136LL, 7LL}) {
    const std::int64_t limit = realization_limit(b);
    EXPECT_LE(limit * b, generator_period) << "B = " << b;
    EXPECT_GT((limit + 1) * b, generator_period) << "B = " << b;
  }
  EXPECT_THROW(realization_seeds({1, 1}, 1291, 1663382), std::out_of_range);
  EXPECT_THROW(realization_seeds({1, 1}, -1, 1663382), std::out_of_range);
}

}  // namespace
}  // namespace duvore::ensemble
