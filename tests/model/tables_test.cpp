// The large tables of a run.
#include "model/tables.h"

#include <gtest/gtest.h>

namespace duvore {
namespace {

// A table is 0 throughout when allocated, also when it takes the place of a table that held
// values (its memory may then come back from the allocator written on), and a copy holds the
// same values.
TEST(Table3, IsZeroWhenAllocatedAndCopiesItsValues) {
  SourceFunctions s;
  for (const int nom : {64, 32, 128}) {
    s.allocate_sources(nom, 3);
    for (int set = 0; set < 2; ++set) {
      for (int is = 0; is < 3; ++is) {
        for (int k = 0; k <= nom; ++k) {
          ASSERT_EQ(s.frate(k, is, set), cplx(0, 0));
          s.frate(k, is, set) = cplx(k + 1, -is - 1);
        }
        for (int i = 0; i < 2 * nom; ++i) {
          ASSERT_EQ(s.rate(i, is, set), 0.0);
          s.rate(i, is, set) = i + 0.5;
        }
      }
    }
    const SourceFunctions copy = s;
    EXPECT_EQ(copy.frate(nom, 2, 1), cplx(nom + 1, -3));
    EXPECT_EQ(copy.rate(2 * nom - 1, 1, 0), 2 * nom - 0.5);
    EXPECT_EQ(copy.frate.column(1, 1) + 1, &copy.frate(1, 1, 1));
  }
}

}  // namespace
}  // namespace duvore
