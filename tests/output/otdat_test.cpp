#include "output/otdat.h"

#include <gtest/gtest.h>
#ifdef _OPENMP
#include <omp.h>
#endif
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmtio/failure.h"
#include "fmtio/format.h"
#include "fmtio/stop.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using testing::TempFolder;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Model model_of(int nob, int nom, int isign) {
  Model m;
  m.freq.dom = 8 * std::atan(1.0) / 81.92;  // 0.0766990...
  m.freq.iom1 = 1;
  m.freq.nom = nom;
  m.obs.nob = nob;
  m.obs.resize(nob);
  m.sign.isign = isign;
  return m;
}

// Values whose E12.5 forms are exact and easy to write by hand; k and the point show in them.
Arrays small_spectra(const Model& m) {
  Arrays a;
  a.allocate(m.freq.nom, 1, m.obs.nob);
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    for (int k = 1; k <= m.freq.nom; ++k) {
      a.gx(k, iob, 0) = cplx(k, -(iob + 1));
      a.gy(k, iob, 0) = cplx(0.25 * k, 0.5);
      a.gz(k, iob, 0) = cplx(-1234.5, 1e-7 * k);
    }
  }
  return a;
}

struct Written {
  std::string file, listing, out;
};

Written write_results(const Model& m, Arrays& a, const TempFolder& folder) {
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    otdat(ctx, m, a);
  }
  return {read_file(folder.path() / "grfault.axyz"), read_file(folder.path() / "fort.10"),
          out.str()};
}

// Two points, two frequencies: every record by hand.
const std::string unsigned_file =
    "   0.076699         1         2\n"
    "          2\n"
    "\n"
    "\n"
    "\n"
    "  0.10000E+01-0.10000E+01 0.25000E+00 0.50000E+00-0.12345E+04 0.10000E-06\n"
    "  0.20000E+01-0.10000E+01 0.50000E+00 0.50000E+00-0.12345E+04 0.20000E-06\n"
    "  0.10000E+01-0.20000E+01 0.25000E+00 0.50000E+00-0.12345E+04 0.10000E-06\n"
    "  0.20000E+01-0.20000E+01 0.50000E+00 0.50000E+00-0.12345E+04 0.20000E-06\n";

// isign = 1: the imaginary parts change sign, the real parts stay.
const std::string conjugated_file =
    "   0.076699         1         2\n"
    "          2\n"
    "\n"
    "\n"
    "\n"
    "  0.10000E+01 0.10000E+01 0.25000E+00-0.50000E+00-0.12345E+04-0.10000E-06\n"
    "  0.20000E+01 0.10000E+01 0.50000E+00-0.50000E+00-0.12345E+04-0.20000E-06\n"
    "  0.10000E+01 0.20000E+01 0.25000E+00-0.50000E+00-0.12345E+04-0.10000E-06\n"
    "  0.20000E+01 0.20000E+01 0.50000E+00-0.50000E+00-0.12345E+04-0.20000E-06\n";

struct SignCase {
  int isign;
  const std::string* expected;
};

class OtdatSign : public ::testing::TestWithParam<SignCase> {};

TEST_P(OtdatSign, PointsOuterFrequenciesInnerConjugatedOnlyForOne) {
  const SignCase c = GetParam();
  const Model m = model_of(2, 2, c.isign);
  Arrays a = small_spectra(m);
  TempFolder folder;
  const Written w = write_results(m, a, folder);
  EXPECT_EQ(w.file, *c.expected);
  EXPECT_EQ(w.out, "");
  // The conjugation is made in place; the arrays are not read again.
  EXPECT_EQ(a.gx(1, 1, 0), c.isign == 1 ? cplx(1, 2) : cplx(1, -2));
}

INSTANTIATE_TEST_SUITE_P(Cases, OtdatSign,
                         ::testing::Values(SignCase{0, &unsigned_file},
                                           SignCase{1, &conjugated_file},
                                           SignCase{2, &unsigned_file}));

TEST(Otdat, LineCountAndRecordLengths) {
  const Model m = model_of(3, 7, 0);
  Arrays a = small_spectra(m);
  TempFolder folder;
  const std::vector<std::string> lines = lines_of(write_results(m, a, folder).file);
  ASSERT_EQ(lines.size(), 5u + 3 * 7);
  EXPECT_EQ(lines[0].size(), 31u);
  EXPECT_EQ(lines[1].size(), 11u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(lines[i], "");
  for (std::size_t i = 5; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 73u) << i;
  // Record 6 + (iob - 1) nom + (k - 1) holds point iob and index k: point 3, index 4.
  EXPECT_EQ(lines[5 + 2 * 7 + 3].substr(1, 24), " 0.40000E+01-0.30000E+01");
}

TEST(Otdat, ZeroSpectraStillFillTheirBlock) {
  const Model m = model_of(1, 2, 1);
  Arrays a;
  a.allocate(2, 1, 1);
  TempFolder folder;
  const std::vector<std::string> lines = lines_of(write_results(m, a, folder).file);
  ASSERT_EQ(lines.size(), 7u);
  // A conjugated zero is written as zero, without a sign.
  const std::string zeros =
      "  0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00";
  EXPECT_EQ(lines[5], zeros);
  EXPECT_EQ(lines[6], zeros);
}

TEST(Otdat, ReplacesALongerEarlierFile) {
  TempFolder folder;
  std::ofstream(folder.path() / "grfault.axyz")
      << std::string(100, 'x') + "\n" + std::string(50000, 'y') + "\n";
  const Model m = model_of(2, 2, 0);
  Arrays a = small_spectra(m);
  EXPECT_EQ(write_results(m, a, folder).file, unsigned_file);
}

TEST(Otdat, MorePointsThanTheCapacityStopWithTheListingMessage) {
  const Model m = model_of(Capacities::mob + 1, 2, 1);
  Arrays a = small_spectra(m);
  TempFolder folder;
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    EXPECT_THROW(otdat(ctx, m, a), RunStop);
  }
  EXPECT_EQ(read_file(folder.path() / "fort.10"), " FROM OTDAT:NOB>NC 52 51\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "grfault.axyz"));
  EXPECT_EQ(a.gx(1, 0, 0), cplx(1, -1));  // stopped before the conjugation
}

TEST(Otdat, FullCapacityIsWritten) {
  const Model m = model_of(Capacities::mob, 4096, 0);
  Arrays a = small_spectra(m);
  TempFolder folder;
  const Written w = write_results(m, a, folder);
  EXPECT_EQ(w.listing, "");
  EXPECT_EQ(w.file.size(), 31 + 1 + 11 + 1 + 3 + std::size_t{51} * 4096 * 74);
  EXPECT_EQ(w.file.substr(0, 32), "   0.076699         1      4096\n");
}

// The records are formatted in blocks by the threads side by side: across block boundaries
// and for one or two threads the file is the record-by-record formatting of the spectra.
TEST(Otdat, BlocksOfRecordsGiveTheRecordByRecordFileForAnyThreadCount) {
  const int nob = 5, nom = 4096;  // 20480 records: more than one block
  const Model m = model_of(nob, nom, 0);
  Arrays a;
  a.allocate(nom, 1, nob);
  std::string expected = "   0.076699         1      4096\n          5\n\n\n\n";
  for (int iob = 0; iob < nob; ++iob) {
    for (int k = 1; k <= nom; ++k) {
      const double x = std::sin(0.37 * k + iob) * std::pow(10.0, k % 23 - 11);
      a.gx(k, iob, 0) = cplx(x, -x / 3);
      a.gy(k, iob, 0) = cplx(x * k, 1.0 / (k + iob));
      a.gz(k, iob, 0) = cplx(-x * x, x / 7e5);
      char record[74];
      char* p = record;
      *p++ = ' ';
      for (double v : {x, -x / 3, x * k, 1.0 / (k + iob), -x * x, x / 7e5})
        p = fmtio::put_exponent(p, v, 12, 5);
      *p = '\n';
      expected.append(record, sizeof record);
    }
  }
#ifdef _OPENMP
  const int threads = omp_get_max_threads();
  for (int n : {1, 2}) {
    omp_set_num_threads(n);
#else
  for (int n : {1}) {
#endif
    TempFolder folder;
    Arrays copy = a;
    EXPECT_TRUE(write_results(m, copy, folder).file == expected) << n << " threads";
  }
#ifdef _OPENMP
  omp_set_num_threads(threads);
#endif
}

}  // namespace
}  // namespace duvore
