#include "random/philox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace duvore::random {
namespace {

// The known answers of Random123's kat_vectors for philox4x32_10 (Salmon et al., 2011).
TEST(Philox, GivesTheKnownAnswersOfTheReferenceImplementation) {
  const struct {
    PhiloxCounter counter;
    PhiloxKey key;
    PhiloxCounter expected;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
      {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
       {0xffffffff, 0xffffffff},
       {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
      {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
       {0xa4093822, 0x299f31d0},
       {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
  };
  for (const auto& c : cases) EXPECT_EQ(philox4x32_10(c.counter, c.key), c.expected);
}

// Draws depend on key, realization, purpose and index alone; uniforms lie in (0, 1); the normals
// have mean 0 and variance 1. With n = 200,000 the standard error of the mean is 0.0022 and
// that of the variance sqrt(2 / n) = 0.0032: the bounds are five of them.
TEST(Philox, DrawsAreAddressedAndDistributedAsStated) {
  const CounterRandom g(0x0123456789abcdefULL);
  const CounterRandom same(0x0123456789abcdefULL);
  const CounterRandom other(0x0123456789abcdeeULL);
  EXPECT_EQ(g.uniform(7, Purpose::slip, 5), same.uniform(7, Purpose::slip, 5));
  EXPECT_NE(g.uniform(7, Purpose::slip, 5), g.uniform(7, Purpose::slip, 4));
  EXPECT_NE(g.uniform(7, Purpose::slip, 5), g.uniform(8, Purpose::slip, 5));
  EXPECT_NE(g.uniform(7, Purpose::slip, 5), g.uniform(7, Purpose::stress, 5));
  EXPECT_NE(g.uniform(7, Purpose::slip, 5), other.uniform(7, Purpose::slip, 5));
  const int n = 200000;
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    const double u = g.uniform(3, Purpose::hypocentre, static_cast<std::uint64_t>(i));
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    const double z = g.normal(3, Purpose::slip, static_cast<std::uint64_t>(i));
    sum += z;
    sum2 += z * z;
  }
  EXPECT_NEAR(sum / n, 0.0, 5 * std::sqrt(1.0 / n));
  EXPECT_NEAR(sum2 / n, 1.0, 5 * std::sqrt(2.0 / n));
}

}  // namespace
}  // namespace duvore::random
