#include "wave/result_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "wave/fixture.h"
#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

using testing::e12_5;
using testing::result_file_text;
using cplx = std::complex<double>;

// Every form an E12.5 field takes in the result file, and the other real forms a formatted
// read accepts. Values are exact decimal conversions, so they compare with EXPECT_DOUBLE_EQ.
TEST(ParseRealField, ReadsEveryWrittenForm) {
  struct Row {
    const char* field;
    double value;
  };
  const Row rows[] = {
      {" 0.12345E-03", 0.12345e-3},
      {"-0.12345E+01", -1.2345},
      {" 0.00000E+00", 0.0},
      {"-.12345E+01", -1.2345},
      {" 0.10000-101", 0.1e-101},
      {"-0.99999+123", -0.99999e123},
      {"  0.5D+02", 50.0},
      {"1.5e3", 1500.0},
      {"  42", 42.0},
      {"-3.", -3.0},
      {".25", 0.25},
      {"+0.1E+00", 0.1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    EXPECT_DOUBLE_EQ(parse_real_field(r.field), r.value);
  }
}

TEST(ParseRealField, RejectsWhatTheWriterNeverProduces) {
  struct Row {
    const char* field;
    const char* message;
  };
  const Row rows[] = {
      {"         NaN", "not a number: \"NaN\""},
      {"    Infinity", "not a number: \"Infinity\""},
      {"   -Infinity", "not a number: \"-Infinity\""},
      {"************", "not a number: \"************\""},
      {"            ", "empty number field"},
      {" 0.12345E", "not a number: \"0.12345E\""},
      {" 0.1 E+01", "not a number: \"0.1 E+01\""},
      {"0.12345X-03", "not a number: \"0.12345X-03\""},
      {" 0.10000+999", "number out of range: \"0.10000+999\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    try {
      parse_real_field(r.field);
      ADD_FAILURE() << "accepted";
    } catch (const WaveError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

// The tests' writer round-trips through the reader for magnitudes across the whole range,
// three-digit exponents included, to the five digits E12.5 keeps (half a unit in the fifth
// digit of a mantissa >= 0.1 is at most 5e-5 relative).
TEST(ParseRealField, RoundTripsFiveDigits) {
  for (double v :
       {1.0, -1.0, 0.123456, -9.99994e-7, 3.14159e99, 2.71828e100, -1.5e-100, 7e-120, 123456.7}) {
    SCOPED_TRACE(e12_5(v));
    EXPECT_EQ(e12_5(v).size(), 12u);
    EXPECT_NEAR(parse_real_field(e12_5(v)), v, 5e-5 * std::abs(v));
  }
}

// Values that tell every field, point and frequency apart: a wrong record order or a swapped
// real/imaginary pair shows up as a wrong value.
std::array<cplx, 3> tagged(int iob, int k) {
  return {cplx(iob + 0.01 * k, -(iob + 0.02 * k)), cplx(10 * iob + 0.03 * k, 0.04 * k),
          cplx(-0.05 * k, 100 * iob + 0.06 * k)};
}

TEST(ReadResultFile, MapsRecordsToPointsAndFrequencies) {
  std::istringstream in(result_file_text(0.076699, 1, 4, 3, tagged));
  ResultSpectra r = read_result_file(in, "grfault.axyz");
  EXPECT_DOUBLE_EQ(r.dom, 0.076699);
  EXPECT_EQ(r.iom1, 1);
  EXPECT_EQ(r.nom, 4);
  EXPECT_EQ(r.nob, 3);
  ASSERT_EQ(r.spectra.size(), 3u);
  for (int iob = 1; iob <= 3; ++iob) {
    ASSERT_EQ(r.spectra[iob - 1].size(), 4u);
    for (int k = 1; k <= 4; ++k)
      for (int c = 0; c < 3; ++c) {
        // The tags have at most five significant digits, so E12.5 keeps them whole; only the
        // decimal-to-binary conversion of the tags themselves differs (1 ulp of 300).
        EXPECT_NEAR(r.spectra[iob - 1][k - 1][c].real(), tagged(iob, k)[c].real(), 1e-12);
        EXPECT_NEAR(r.spectra[iob - 1][k - 1][c].imag(), tagged(iob, k)[c].imag(), 1e-12);
      }
  }
}

TEST(ReadResultFile, AcceptsTouchingFieldsCrlfAndTrailingBlankLines) {
  // Negative values fill the blank column, so the fields touch.
  std::string text =
      "   0.500000         1         1\r\n          1\r\n\r\n\r\n\r\n"
      " -0.10000E+01-0.20000E+01-0.30000-101-0.40000E+01-0.50000E+01-0.60000E+01\r\n\n  \n";
  std::istringstream in(text);
  ResultSpectra r = read_result_file(in, "f");
  ASSERT_EQ(r.spectra.size(), 1u);
  EXPECT_DOUBLE_EQ(r.spectra[0][0][0].real(), -1.0);
  EXPECT_DOUBLE_EQ(r.spectra[0][0][0].imag(), -2.0);
  EXPECT_DOUBLE_EQ(r.spectra[0][0][1].real(), -0.3e-101);
  EXPECT_DOUBLE_EQ(r.spectra[0][0][2].imag(), -6.0);
}

// Damaged files: each message names the file and the line.
TEST(ReadResultFile, RejectsDamagedFilesWithTheirPlace) {
  const std::string good = result_file_text(0.5, 1, 2, 2, tagged);
  auto replace_line = [&](int number, const std::string& with) {
    std::istringstream in(good);
    std::string line, out;
    for (int i = 1; std::getline(in, line); ++i) out += (i == number ? with : line) + "\n";
    return out;
  };
  std::string nan_line(" ");
  nan_line.append(e12_5(1)).append("         NaN");
  for (int f = 0; f < 4; ++f) nan_line.append(e12_5(1));
  // Built in steps: GCC 12 warns falsely (-Wrestrict) on a chain of " " + string&&.
  std::string bad_line(" ");
  bad_line.append(e12_5(1)).append(e12_5(2)).append("   0.1x3E+01");
  for (int f = 0; f < 3; ++f) bad_line.append(e12_5(1));
  struct Row {
    std::string text;
    const char* message;
  };
  const Row rows[] = {
      {"", "f:1: unexpected end of file, expected the frequency grid (dom, iom1, nom)"},
      {replace_line(1, " **********         1         2"),
       "f:1: frequency grid: not a number: \"**********\""},
      {replace_line(1, "   0.000000         1         2"),
       "f:1: frequency grid: dom must be positive, found \"0.000000\""},
      {replace_line(1, "   0.500000         3         2"),
       "f:1: frequency grid: need 1 <= iom1 <= nom, found iom1 = 3, nom = 2"},
      {replace_line(1, "   0.500000         1       2.5"),
       "f:1: frequency grid: not an integer: \"2.5\""},
      {replace_line(2, "          0"),
       "f:2: number of observation points: expected 1 to 51, found 0"},
      {replace_line(2, "         52"),
       "f:2: number of observation points: expected 1 to 51, found 52"},
      {replace_line(2, "          3"),
       "f:10: unexpected end of file, expected the spectra of observation point 3 at frequency "
       "index 1"},
      {replace_line(2, "          1"),
       "f:8: unexpected text after the last spectrum line (the header announces 1 point(s) of 2 "
       "frequencies)"},
      {replace_line(4, " 1"), "f:4: expected an empty line before the spectra"},
      {replace_line(7, nan_line),
       "f:7: field 2 (Im gx): not a number: \"NaN\", expected a number such as 0.12345E-03"},
      {replace_line(8, bad_line),
       "f:8: field 3 (Re gy): not a number: \"0.1x3E+01\", expected a number such as "
       "0.12345E-03"},
      {replace_line(8, nan_line.substr(0, 61)),
       "f:8: expected a line of 73 characters (a blank and six 12-column numbers), found 61"},
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       "f:9: unexpected end of file, expected the spectra of observation point 2 at frequency "
       "index 2"},
      {good + good,
       "f:10: unexpected text after the last spectrum line (the header announces 2 point(s) of 2 "
       "frequencies)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    std::istringstream in(r.text);
    try {
      read_result_file(in, "f");
      ADD_FAILURE() << "accepted";
    } catch (const WaveError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
}

TEST(ReadListingSign, FindsTheSignLine) {
  struct Row {
    const char* listing;
    std::optional<SignConvention> sign;
  };
  const Row rows[] = {
      {" FROM Indat:\n\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\n  NOB= 3\n",
       SignConvention::minus_iwt},
      {"\n SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED\r\n", SignConvention::plus_iwt},
      // No sign line: a sign flag other than 0 or 1, or a listing cut short; the tool asks.
      {" FROM Indat:\n  NOB= 3\n", std::nullopt},
  };
  for (const Row& r : rows) {
    std::istringstream in(r.listing);
    EXPECT_EQ(read_listing_sign(in, "fort.10"), r.sign) << r.listing;
  }
}

TEST(ReadListingSign, RejectsAListingThatSaysBoth) {
  std::istringstream in(
      " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED\nx\n"
      " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED\n");
  try {
    read_listing_sign(in, "fort.10");
    ADD_FAILURE() << "accepted";
  } catch (const WaveError& e) {
    EXPECT_STREQ(e.what(),
                 "fort.10:3: the listing says both that the signs are changed (line 3) and not "
                 "changed (line 1); give --sign changed|unchanged");
  }
}

}  // namespace
}  // namespace duvore::wave
