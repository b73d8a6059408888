// List-directed records. The expected strings follow the project's own rules for console and
// listing lines (run-time libraries differ here, so no compiler was used to make them): a real
// is a blank, a sign position and printf's "%.9G" form with a point added; an integer is a
// blank and its digits; a record that starts with text gets one blank; a record is ended
// before an item that would bring it to 80 characters.

#include "fmtio/list_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace duvore::fmtio {
namespace {

std::string real_item(double value) {
  std::string out;
  put_list_real(out, value);
  return out;
}

TEST(ListReal, TableOfForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {1.5, "  1.5"},
      {-2.25, " -2.25"},
      {100.0, "  100."},  // no point in "%.9G": one is added
      {0.0, "  0."},
      {-0.0, "  0."},
      {0.1, "  0.1"},
      {1.0 / 3.0, "  0.333333333"},
      {2.0 / 3.0, "  0.666666667"},  // rounded to nine digits
      {-2.0 / 3.0, " -0.666666667"},
      {9.9999999996, "  10."},        // rounding carries to a new digit, trailing zeros go
      {123456789.0, "  123456789."},  // nine digits still fixed
      {1234567890.0, "  1.23456789E+09"},
      {999999999.5, "  1.E+09"},  // rounds up into exponent form
      {1e10, "  1.E+10"},
      {3.0e25, "  3.E+25"},
      {-1e10, " -1.E+10"},
      {1.23456789012e-5, "  1.23456789E-05"},
      {0.0001, "  0.0001"},  // the last fixed form on the small side
      {0.00001, "  1.E-05"},
      {1e100, "  1.E+100"},
      {-1e-300, " -1.E-300"},
      {std::numeric_limits<double>::denorm_min(), "  4.94065646E-324"},
      {std::numeric_limits<double>::max(), "  1.79769313E+308"},
      {inf, "  Infinity"},
      {-inf, " -Infinity"},
      {nan, "  NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    EXPECT_EQ(real_item(c.value), c.expected);
  }
}

// printf is an independent implementation of "%.9G"; adding the point to its output must
// give the item exactly, over values of every magnitude.
TEST(ListReal, AgreesWithPrintfOverManyValues) {
  std::mt19937_64 bits(80);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-40, 40);
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(bits) * std::pow(10.0, decade(bits));
    char g[40];
    std::snprintf(g, sizeof g, "%.9G", std::fabs(v));
    std::string magnitude = g;
    if (magnitude.find('.') == std::string::npos) {
      const std::size_t e = std::min(magnitude.find('E'), magnitude.size());
      magnitude = magnitude.substr(0, e) + '.' + magnitude.substr(e);
    }
    EXPECT_EQ(real_item(v), std::string(v < 0 ? " -" : "  ") + magnitude) << "value " << v;
  }
}

TEST(ListRecord, ItemsAndSeparators) {
  const struct {
    std::string got;
    const char* expected;
  } cases[] = {
      {list_record({"FDavg(m),SM0L(dyn-cm)=", 1.25, 3.0e25}),
       " FDavg(m),SM0L(dyn-cm)=  1.25  3.E+25\n"},
      {list_record({" Fault No. =", 7}), "  Fault No. = 7\n"},
      {list_record({7, -7, 0}), " 7 -7 0\n"},
      {list_record({2147483647, -2147483647 - 1}), " 2147483647 -2147483648\n"},
      {list_record({1, "abc", 2.0}), " 1abc  2.\n"},  // text after a value gets no blank
      {list_record({"a", "b", std::string("c"), std::string_view("d")}), " abcd\n"},
      {list_record({""}), " \n"},
      {list_record({-0.5, 0.5}), " -0.5  0.5\n"},
      {list_record(), "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(ListRecord, WriteListAppendsToWhatIsThere) {
  std::string out = "before\n";
  write_list(out, {"x", 1});
  write_list(out, {});
  EXPECT_EQ(out, "before\n x 1\n\n");
}

// A record of 73 characters takes a 6-character item (79 in all) but not a 7-character one
// (80), which starts the next record; a text item there gets its blank.
TEST(ListRecord, EndsTheRecordBeforeAnItemThatReachesEighty) {
  const std::string t72(72, 't');
  const std::string t73(73, 't');
  EXPECT_EQ(list_record({t72, 12345}), " " + t72 + " 12345\n");
  EXPECT_EQ(list_record({t73, 12345}), " " + t73 + "\n 12345\n");
  EXPECT_EQ(list_record({t72, "abcdef"}), " " + t72 + "abcdef\n");
  EXPECT_EQ(list_record({t73, "abcdef"}), " " + t73 + "\n abcdef\n");
  EXPECT_EQ(list_record({t72, 1.5, "abc"}), " " + t72 + "  1.5\n abc\n");
}

TEST(ListRecord, ItemLongerThanARecordIsNotPrecededByAnEmptyOne) {
  const std::string t100(100, 'x');
  EXPECT_EQ(list_record({t100}), " " + t100 + "\n");
  EXPECT_EQ(list_record({t100, 1}), " " + t100 + "\n 1\n");
  EXPECT_EQ(list_record({1, t100}), " 1\n " + t100 + "\n");
}

// Twenty 12-character reals: six make 72 characters and a seventh would make 84, so the
// records hold 6, 6, 6 and 2 items.
TEST(ListRecord, LongListsWrapIntoSeveralRecords) {
  const std::string item = "  1.23456789";
  const std::string six = item + item + item + item + item + item;
  const double v = 1.23456789;
  const std::string expected = six + "\n" + six + "\n" + six + "\n" + item + item + "\n";
  EXPECT_EQ(list_record({v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v}), expected);
}

}  // namespace
}  // namespace duvore::fmtio
