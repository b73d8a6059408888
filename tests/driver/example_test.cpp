// The shipped example from input file to ground motion: the run completes, and its result
// file, transformed back to time, gives accelerations of the size such a scenario produces.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/complex.h"
#include "source/fft.h"
#include "support/run_folder.h"

namespace duvore::testing {
namespace {

struct ResultFile {
  double dom = 0;
  int nom = 0, nob = 0;
  // spectra[iob][component][k - 1], k = 1 ... nom, as written (conjugated or not).
  std::vector<std::vector<std::vector<cplx>>> spectra;
};

ResultFile read_result(const std::filesystem::path& path) {
  std::ifstream in(path);
  ResultFile r;
  int iom1 = 0;
  in >> r.dom >> iom1 >> r.nom >> r.nob;
  EXPECT_EQ(iom1, 1);
  r.spectra.assign(r.nob, std::vector<std::vector<cplx>>(3));
  for (int iob = 0; iob < r.nob; ++iob)
    for (int k = 1; k <= r.nom; ++k)
      for (int c = 0; c < 3; ++c) {
        double re = 0, im = 0;
        in >> re >> im;
        r.spectra[iob][c].emplace_back(re, im);
      }
  EXPECT_TRUE(in) << "the result file ends early";
  return r;
}

// Acceleration (m/s^2) at 2 nom samples from a spectrum X(omega) = integral of a(t)
// exp(-i omega t) dt (m/s) at omega = k dom: a(t) = (1/2pi) integral of X exp(+i omega t)
// d omega, a sum over k = -nom ... nom with X(-omega) = conj(X(omega)) and no zero frequency.
std::vector<double> acceleration(const std::vector<cplx>& x, double dom) {
  const int nom = static_cast<int>(x.size());
  std::vector<cplx> a(2 * static_cast<std::size_t>(nom));
  for (int k = 1; k < nom; ++k) {
    a[k] = x[k - 1];
    a[2 * nom - k] = std::conj(x[k - 1]);
  }
  a[nom] = x[nom - 1].real();
  Fft(2 * nom).transform(a.data(), +1);
  std::vector<double> series(2 * static_cast<std::size_t>(nom));
  for (int n = 0; n < 2 * nom; ++n) series[n] = a[n].real() * dom / (2 * M_PI);
  return series;
}

TEST(Example, RunsToItsClosingLineAndGivesPlausibleAccelerations) {
  std::ifstream input(std::string(DUVORE_SOURCE_DIR) + "/examples/varnak2x-in.csv",
                      std::ios::binary);
  std::stringstream text;
  text << input.rdbuf();
  ASSERT_FALSE(text.str().empty());
  TempFolder folder;
  const RunResult run = run_input(folder, text.str());
  ASSERT_EQ(run.status, ExitStatus::success) << run.err;
  EXPECT_NE(run.out.find("Use FFT program \"wavedraw\" to plot waveforms"), std::string::npos);
  // The example writes its spectra conjugated: a delay T appears as exp(-i omega T).
  EXPECT_NE(run.listing.find("SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED"),
            std::string::npos);

  const ResultFile r = read_result(folder / "grfault.axyz");
  ASSERT_EQ(r.nob, 3);
  std::vector<double> pga(r.nob, 0.0);
  for (int iob = 0; iob < r.nob; ++iob)
    for (int c = 0; c < 2; ++c)
      for (double value : acceleration(r.spectra[iob][c], r.dom)) {
        ASSERT_TRUE(std::isfinite(value));
        pga[iob] = std::max(pga[iob], std::fabs(value));
      }
  // A Mw 6.5 scenario gives peak horizontal accelerations of a few to a few hundred cm/s^2 at
  // 5 to 40 km, decreasing with distance.
  for (int iob = 0; iob < r.nob; ++iob) {
    EXPECT_GT(pga[iob], 0.02) << "station " << iob + 1;
    EXPECT_LT(pga[iob], 5.0) << "station " << iob + 1;
  }
  EXPECT_GT(pga[0], pga[2]);
}

}  // namespace
}  // namespace duvore::testing
