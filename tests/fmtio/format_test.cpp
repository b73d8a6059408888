// Formatted output: the edit descriptors one by one, then whole format strings.
//
// How the expected strings were made. Rows marked "gf" were cross-checked with gfortran 12
// (default options) by a throw-away program of the form
//     write(*,'("[",F5.4,"]")') 0.076699d0
// one descriptor and one value per line; every other row was worked out by hand from the
// rules of the result files: Fw.d rounds the exact binary value to d places, keeps the zero
// before the point while the field has room and drops it only when exactly one column is
// missing; Ew.d writes 0.ddd with d significant digits and "E+xx", or "+xxx" without the
// letter past two exponent digits; a negative zero, and a negative value that rounds to
// zero, carry no sign (gfortran writes "-0.0000" there, which the result files must not).

#include "fmtio/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace duvore::fmtio {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Runs a primitive into a buffer guarded on both sides, so that a write of the wrong length
// shows as a failure rather than as a wrong string.
template <typename Put>
std::string field(int width, Put put) {
  std::vector<char> buf(static_cast<std::size_t>(width) + 16, '#');
  char* start = buf.data() + 8;
  char* end = put(start);
  EXPECT_EQ(end, start + width) << "the primitive must return p + width";
  EXPECT_EQ(buf[7], '#') << "written before the field";
  EXPECT_EQ(start[width], '#') << "written past the field";
  return std::string(start, static_cast<std::size_t>(width));
}

struct RealCase {
  double value;
  int width;
  int decimals;
  std::string expected;
};

TEST(FixedDescriptor, TableOfCases) {
  const std::vector<RealCase> cases = {
      {0.076699, 10, 6, "  0.076699"},  // gf
      {0.076699, 6, 4, "0.0767"},       // gf
      {0.076699, 5, 4, ".0767"},        // gf: one column short, the zero goes
      {0.076699, 4, 4, "****"},         // two columns short
      {-0.5, 7, 4, "-0.5000"},
      {-0.5, 6, 4, "-.5000"},   // gf
      {-0.5, 5, 4, "*****"},    // gf
      {0.5, 8, 1, "     0.5"},  // gf
      {2.5, 4, 0, "  2."},      // gf: an exact tie rounds to even, the point stays
      {3.5, 4, 0, "  4."},
      {0.5, 4, 0, "  0."},           // gf
      {0.5, 2, 0, "0."},             // gf
      {0.5, 1, 0, "*"},              // gf: with no decimals the zero is the only digit
      {0.125, 6, 2, "  0.12"},       // gf: 0.125 is exact, a tie, rounds to even
      {2.675, 7, 2, "   2.67"},      // gf: 2.675 is stored just below the tie
      {1.0005, 6, 3, " 1.000"},      // gf: likewise
      {0.05, 8, 1, "     0.1"},      // gf: stored just above the tie
      {-0.00005, 8, 4, " -0.0001"},  // gf: stored just above the tie in magnitude
      {9.96, 4, 1, "10.0"},
      {9.96, 3, 1, "***"},                         // rounding carried into a new digit
      {99999.5, 8, 1, " 99999.5"},                 // gf
      {-1234.5678, 8, 1, " -1234.6"},              // gf
      {-1234.5678, 10, 6, "**********"},           // gf
      {1.5e20, 10, 6, "**********"},               // gf
      {1e22, 25, 1, "10000000000000000000000.0"},  // gf
      {1e22, 22, 0, std::string(22, '*')},         // gf
      {1e-100, 6, 4, "0.0000"},                    // gf
      {1e-100, 5, 4, ".0000"},                     // gf
      {0.0, 8, 1, "     0.0"},                     // gf
      {-0.00004, 8, 4, "  0.0000"},                // rounds to zero: no sign
      {-0.0, 8, 4, "  0.0000"},
      {-0.0, 5, 4, ".0000"},
      {-0.4, 4, 0, "  0."},
      {0.1, 60, 55, "   0.1000000000000000055511151231257827021181583404541015625"},  // gf: exact
      {0.5, 105, 100, "   0.5" + std::string(99, '0')},
      {1e23, 30, 1, "     99999999999999991611392.0"},  // the double nearest 1e23
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " F" << c.width << '.' << c.decimals);
    const std::string got =
        field(c.width, [&](char* p) { return put_fixed(p, c.value, c.width, c.decimals); });
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ExponentDescriptor, TableOfCases) {
  const std::vector<RealCase> cases = {
      {0.076699, 12, 4, "  0.7670E-01"},     // gf
      {0.076699, 15, 7, "  0.7669900E-01"},  // gf
      {0.076699, 10, 4, "0.7670E-01"},       // gf
      {0.076699, 9, 4, ".7670E-01"},         // gf: one column short, the zero goes
      {0.076699, 8, 4, "********"},
      {-0.5, 12, 4, " -0.5000E+00"},    // gf
      {-0.5, 10, 4, "-.5000E+00"},      // gf
      {-0.5, 9, 4, "*********"},        // gf
      {2.5, 12, 5, " 0.25000E+01"},     // gf
      {1.5e20, 12, 4, "  0.1500E+21"},  // gf
      {0.0, 12, 4, "  0.0000E+00"},     // gf
      {0.0, 9, 4, ".0000E+00"},         // gf
      {-0.0, 12, 4, "  0.0000E+00"},
      {99999.5, 12, 4, "  0.1000E+06"},        // gf: rounding carries into the exponent
      {99999.5, 15, 7, "  0.9999950E+05"},     // gf
      {0.99999e5, 12, 5, " 0.99999E+05"},      // gf
      {0.99999e5, 12, 4, "  0.1000E+06"},      // gf
      {0.125, 12, 2, "    0.12E+00"},          // exact tie, to even
      {0.135, 12, 2, "    0.14E+00"},          // stored just above the tie
      {-1234.5678, 15, 7, " -0.1234568E+04"},  // gf
      {-1234.5678, 11, 5, "-.12346E+04"},      // gf
      {0.05, 12, 4, "  0.5000E-01"},           // gf
      {1e-100, 12, 5, " 0.10000E-99"},         // gf
      {1e-101, 12, 5, " 0.10000-100"},         // gf
      {1e100, 12, 5, " 0.10000+101"},          // gf
      {-1e100, 12, 5, "-0.10000+101"},
      {1e100, 11, 5, "0.10000+101"},  // gf
      {1e100, 10, 5, ".10000+101"},
      {std::numeric_limits<double>::denorm_min(), 12, 4, "  0.4941-323"},  // gf
      {std::numeric_limits<double>::max(), 12, 4, "  0.1798+309"},         // gf
      {1.0 / 3.0, 25, 17, "  0.33333333333333331E+00"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " E" << c.width << '.' << c.decimals);
    const std::string got =
        field(c.width, [&](char* p) { return put_exponent(p, c.value, c.width, c.decimals); });
    EXPECT_EQ(got, c.expected);
  }
}

TEST(IntegerDescriptor, TableOfCases) {
  struct Case {
    long long value;
    int width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {-42, 5, "  -42"},  // gf
      {1000, 3, "***"},   // gf
      {-99, 3, "-99"},    // gf
      {-100, 3, "***"},
      {0, 1, "0"},  // gf
      {7, 10, "         7"},
      {LLONG_MIN, 20, "-9223372036854775808"},
      {LLONG_MIN, 19, std::string(19, '*')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " I" << c.width);
    EXPECT_EQ(field(c.width, [&](char* p) { return put_integer(p, c.value, c.width); }),
              c.expected);
  }
}

// Infinity and NaN are written the same way under F and E.
TEST(NonFiniteReals, SameUnderFixedAndExponent) {
  struct Case {
    double value;
    int width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {inf, 8, "Infinity"},     // gf
      {inf, 10, "  Infinity"},  // gf
      {-inf, 9, "-Infinity"},   // gf
      {-inf, 8, "    -Inf"},
      {-inf, 7, "   -Inf"},  // gf
      {inf, 3, "Inf"},       // gf
      {inf, 2, "**"},        // gf
      {-inf, 4, "-Inf"},
      {-inf, 3, "***"},
      {nan, 12, "         NaN"},  // gf
      {-nan, 12, "         NaN"},
      {nan, 3, "NaN"},  // gf
      {nan, 2, "**"},   // gf
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " width " << c.width);
    EXPECT_EQ(field(c.width, [&](char* p) { return put_fixed(p, c.value, c.width, 1); }),
              c.expected);
    EXPECT_EQ(field(c.width, [&](char* p) { return put_exponent(p, c.value, c.width, 1); }),
              c.expected);
  }
}

// The C library's printf is an independent implementation of the same correct rounding; over
// values of every magnitude the digits must agree with it.
TEST(RealDescriptors, DigitsAgreeWithPrintf) {
  std::mt19937_64 bits(20130401);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-12, 10);
  char ref[64];
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(bits) * std::pow(10.0, decade(bits));
    SCOPED_TRACE(testing::Message() << "value " << v);

    // F20.6: printf's "%.6f" right-justified, unless it is a signed zero.
    std::snprintf(ref, sizeof ref, "%20.6f", v);
    const std::string fixed = field(20, [&](char* p) { return put_fixed(p, v, 20, 6); });
    if (std::strstr(ref, "-0.000000") == nullptr) {
      EXPECT_EQ(fixed, ref);
    }

    // E15.7: the seven digits of printf's "%.6e" and its exponent plus one.
    std::snprintf(ref, sizeof ref, "%.6e", std::fabs(v));
    const std::string exp = field(15, [&](char* p) { return put_exponent(p, v, 15, 7); });
    const std::string digits = std::string(1, ref[0]) + std::string(ref + 2, 6);
    const int e = std::atoi(ref + 9) + 1;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%2s0.%sE%c%02d", v < 0 ? "-" : "", digits.c_str(),
                  e < 0 ? '-' : '+', std::abs(e));
    EXPECT_EQ(exp, expected);
  }
}

// Ew.d as printf's "%.{d-1}e" gives it: the digits of the mantissa, the exponent plus one, in a
// field with room for the sign.
std::string exponent_from_printf(double v, int digits) {
  char ref[64];
  std::snprintf(ref, sizeof ref, "%.*e", digits - 1, std::fabs(v));
  std::string mantissa(1, ref[0]);
  if (digits > 1) mantissa += std::string(ref + 2, static_cast<std::size_t>(digits - 1));
  const char* e = std::strchr(ref, 'e');
  const int exponent = std::atoi(e + 1) + 1;
  const int magnitude = std::abs(exponent);
  char tail[16];
  if (magnitude <= 99)
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', magnitude);
  else
    std::snprintf(tail, sizeof tail, "%c%03d", exponent < 0 ? '-' : '+', magnitude);
  return std::string(v < 0 ? " -" : "  ") + "0." + mantissa + tail;
}

// The digits of Ew.d come from exact integer arithmetic where the value allows it and from the
// general conversion elsewhere; together they must agree with printf for every digit count,
// on values of every magnitude, on exact ties between two roundings (ties go to even) and on
// the doubles next to them, and on powers of ten and their neighbours, where the decade of
// the value is decided.
TEST(ExponentDescriptor, DigitsAgreeWithPrintfForEveryDigitCountAndTie) {
  std::mt19937_64 bits(20240611);
  std::vector<double> values;
  // Random bit patterns over the whole range of finite doubles, and ordinary magnitudes.
  for (int i = 0; i < 4000; ++i) {
    double v = 0;
    do {
      v = std::bit_cast<double>(bits());
    } while (!std::isfinite(v) || v == 0);
    values.push_back(v);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-30, 30);
  for (int i = 0; i < 4000; ++i) values.push_back(mantissa(bits) * std::pow(10.0, decade(bits)));
  // Powers of ten as the nearest doubles, and their neighbours.
  for (int k = -40; k <= 40; ++k) {
    const double p = std::pow(10.0, k);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, inf)});
  }
  const auto with_neighbours = [&](double v) {
    values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, inf)});
  };
  // Exact ties at d digits: (2n + 1) / 2 scaled by 10^s with 10^(d-1) <= n < 10^d, exact in
  // binary when the factor is an integer (s >= 0) or a fraction whose fives the odd numerator
  // cancels (s = -1, -2: numerators that are multiples of 5 and 25).
  for (int d = 1; d <= 17; ++d) {
    const auto low = static_cast<std::uint64_t>(std::pow(10.0, d - 1));
    std::uniform_int_distribution<std::uint64_t> pick(low, 10 * low - 1);
    for (int i = 0; i < 40; ++i) {
      const std::uint64_t n = pick(bits);
      // s = 0: n + 1/2 and s = 3: (2n + 1) * 500, exact up to 2^53.
      if (2 * n + 1 < (std::uint64_t{1} << 53)) {
        with_neighbours(static_cast<double>(2 * n + 1) / 2);
        if ((2 * n + 1) * 500 < (std::uint64_t{1} << 53))
          with_neighbours(static_cast<double>((2 * n + 1) * 500));
      }
      // s = -1: (2n + 1) / 20 with 5 | 2n + 1, a dyadic fraction.
      const std::uint64_t m = n - n % 5 + 2;        // 2m + 1 is a multiple of 5
      const std::uint64_t fifth = (2 * m + 1) / 5;  // exact
      if (m >= low && 2 * m + 1 < (std::uint64_t{1} << 53))
        with_neighbours(static_cast<double>(fifth) / 4);
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (int d = 1; d <= 17; ++d) {
      const double signed_v = i % 2 == 0 ? values[i] : -values[i];
      const int width = d + 8;
      const std::string got =
          field(width, [&](char* p) { return put_exponent(p, signed_v, width, d); });
      ASSERT_EQ(got, exponent_from_printf(signed_v, d))
          << "value " << signed_v << " E" << width << '.' << d;
    }
  }
}

struct FormatCase {
  const char* format;
  std::vector<FormatValue> values;
  std::string expected;
};

TEST(FormatWrite, TableOfRecords) {
  const std::vector<FormatCase> cases = {
      {"(/,' Num. of Time, Delta Time and Min. Period (s)=',I5,2F8.4)",
       {4096, 0.01, 0.05},
       "\n Num. of Time, Delta Time and Min. Period (s)= 4096  0.0100  0.0500\n"},
      {"(F8.4,4(',',E12.4))",
       {0.1, 1.5e20, 0.0, -2.5, 1e-3},
       "  0.1000,  0.1500E+21,  0.0000E+00, -0.2500E+01,  0.1000E-02\n"},
      {"('   Freq (%) =',F7.3,' (',F5.1,' %),')",
       {1.25, 12.34},
       "   Freq (%) =  1.250 ( 12.3 %),\n"},
      {"(F9.3,2(F9.2,F9.3,F7.3))",
       {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0},
       "    1.000     2.00    3.000  4.000     5.00    6.000  7.000\n"},
      // The header row of a side file: the group's text is written once more before the
      // descriptor that finds no value.
      {"('time(sec)',300(',Sub-Fault No.',I3))",
       {1, 2},
       "time(sec),Sub-Fault No.  1,Sub-Fault No.  2,Sub-Fault No.\n"},
      {"(F12.4,5(',',E15.7))", {1.0, 2.0}, "      1.0000,  0.2000000E+01,\n"},
      // The record, then one empty record per slash.
      {"(1X,I10,/,/,/)", {3}, "          3\n\n\n\n"},
      {"(I1,2/,I1)", {1, 2}, "1\n\n2\n"},
      {"(I1/I1)", {1, 2}, "1\n2\n"},
      // No data descriptors: everything is written.
      {"(/,' Choice of Green Function:')", {}, "\n Choice of Green Function:\n"},
      {"(/,/,'Seismic Source Data:',/,'  Total Number of Sources =',I3)",
       {12},
       "\n\nSeismic Source Data:\n  Total Number of Sources = 12\n"},
      {"('a',I3,'b')", {}, "a\n"},
      {"()", {}, "\n"},
      {"('it''s',I2,'''')", {5}, "it's 5'\n"},
      {"('''')", {}, "'\n"},
      {"(3X,'a',2X,I1)", {5}, "   a  5\n"},
      {"( i3 , f5.2 , e9.2 )", {1, 2.0, 3.0}, "  1 2.00 0.30E+01\n"},
      {"(2(I1,2('-',I1)),'.')", {1, 2, 3, 4, 5, 6}, "1-2-34-5-6.\n"},
      // Reversion: no group, so back to the start, in a new record.
      {"(1X,3E12.5)",
       {1.0, 2.0, 3.0, 4.0},
       "  0.10000E+01 0.20000E+01 0.30000E+01\n  0.40000E+01\n"},
      // Reversion to the last top-level group, with its repeat count.
      {"(I1,2(',',I2),'|')", {1, 2, 3, 4, 5, 6, 7}, "1, 2, 3|\n, 4, 5|\n, 6, 7|\n"},
      {"(I1,2(',',I2),'|')", {1, 2, 3, 4, 5, 6}, "1, 2, 3|\n, 4, 5|\n, 6,\n"},
      {"(2(I1,2('-',I1)),'.')", {1, 2, 3, 4, 5, 6, 7}, "1-2-34-5-6.\n7-\n"},
      {"('x',(I1),'y',2(I2))", {1, 2, 3, 4, 5}, "x1y 2 3\n 4 5\n"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    const Format format(c.format);
    std::string out = "kept";
    format.write(out, c.values);
    EXPECT_EQ(out, "kept" + c.expected);
    // A parsed format holds no state from one write to the next.
    out.clear();
    format.write(out, c.values);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(FormatWrite, CallOperatorWritesTheSameRecords) {
  const Format row("(F8.4,4(',',E12.4))");
  EXPECT_EQ(row({0.5, 1.0}), "  0.5000,  0.1000E+01,\n");
  EXPECT_EQ(Format("(' Closing')")(), " Closing\n");
}

TEST(FormatWrite, MovedFormatStillWrites) {
  Format a("(I3)");
  Format b(std::move(a));
  EXPECT_EQ(b({4}), "  4\n");
  a = std::move(b);
  EXPECT_EQ(a({5}), "  5\n");
}

TEST(FormatWrite, ValueOfTheWrongKindIsALogicError) {
  EXPECT_THROW(Format("(I5)")({1.5}), std::logic_error);
  EXPECT_THROW(Format("(F5.1)")({1}), std::logic_error);
  EXPECT_THROW(Format("(E12.4)")({1LL}), std::logic_error);
  EXPECT_THROW(Format("(I2,F5.1)")({1, 2}), std::logic_error);
}

TEST(FormatWrite, ValuesNoDescriptorCanTakeAreALogicError) {
  EXPECT_THROW(Format("('text')")({1}), std::logic_error);
  EXPECT_THROW(Format("()")({1.0}), std::logic_error);
  // Reversion would resume at a group with no data descriptor after it.
  EXPECT_THROW(Format("(I1,2('x'))")({1, 2}), std::logic_error);
}

TEST(FormatParse, MalformedFormatsAreRejected) {
  const char* const malformed[] = {
      "",
      "I5",
      "(I5",
      "(I5))",
      "(I5) x",
      "(I5,)",
      "(,I5)",
      "(I5,,I5)",
      "(I5 F5.2)",
      "(I5'a')",
      "('a'I5)",
      "(I)",
      "(I0)",
      "(I5.2)",
      "(F5)",
      "(F5.)",
      "(F.2)",
      "(E10)",
      "(E10.0)",
      "(E12.4E3)",
      "(Q5)",
      "(A5)",
      "('abc)",
      "(0(I5))",
      "(0I5)",
      "(3'abc')",
      "(X)",
      "(2(I5)",
      "(2(I5,))",
      "(I99999)",
      "(((((((((((((((((((I1)))))))))))))))))))",
  };
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Format{text}, std::invalid_argument);
  }
}

}  // namespace
}  // namespace duvore::fmtio
