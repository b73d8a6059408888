#include "green/qpqs.h"

#include <gtest/gtest.h>

namespace duvore {
namespace {

struct QCase {
  double q0, exponent, freq, expected;
};

// Q(f) = max(Q0, Q0 f^n). Powers of 4 and 1/4 to the exponent +-0.5 are exact in binary, so the
// expected values are exact.
class QpqsTable : public ::testing::TestWithParam<QCase> {};

TEST_P(QpqsTable, PAndSFollowTheirOwnPowerLawWithTheFloor) {
  const QCase c = GetParam();
  Strc p_only{};
  p_only.qp = c.q0;
  p_only.fp = c.exponent;
  p_only.qs = 7;  // an S law that would show through if the members were mixed up
  p_only.fs = 3;
  EXPECT_EQ(qpqs(p_only, c.freq).qpe, c.expected);

  Strc s_only{};
  s_only.qs = c.q0;
  s_only.fs = c.exponent;
  s_only.qp = 7;
  s_only.fp = 3;
  EXPECT_EQ(qpqs(s_only, c.freq).qse, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QpqsTable,
    ::testing::Values(QCase{100, 0.5, 4, 200},      // grows above 1 Hz
                      QCase{100, 0.5, 0.25, 100},   // floored below 1 Hz
                      QCase{100, -0.5, 0.25, 200},  // a negative exponent grows below 1 Hz
                      QCase{100, -0.5, 4, 100},     // and is floored above
                      QCase{100, 0.7, 1, 100},      // 1 Hz gives Q0 for any exponent
                      QCase{100, -0.7, 1, 100},
                      QCase{100, 0, 13, 100},  // a zero exponent: constant
                      QCase{0, 0.5, 4, 0},     // Q0 = 0 stays 0 (elastic) at any frequency
                      QCase{0, -0.5, 0.25, 0}));

}  // namespace
}  // namespace duvore
