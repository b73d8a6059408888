// Times the stages of duvore-wave on a synthetic result of the largest size the simulation can
// write (nom = 4105, so 8210 samples, not a power of two) and on a power-of-two size.
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <vector>

#include "wave/dft.h"
#include "wave/response.h"
#include "wave/result_file.h"
#include "wave/waveform.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <class F>
double seconds(F&& f, int repeat) {
  auto t0 = clock_type::now();
  for (int i = 0; i < repeat; ++i) f();
  return std::chrono::duration<double>(clock_type::now() - t0).count() / repeat;
}

std::string synthetic_file(int nom, int nob) {
  std::string s;
  char buf[128];
  std::snprintf(buf, sizeof buf, " %10.6f%10d%10d\n %10d\n\n\n\n", 0.0766990, 1, nom, nob);
  s += buf;
  for (int iob = 0; iob < nob; ++iob)
    for (int k = 1; k <= nom; ++k) {
      s += ' ';
      for (int f = 0; f < 6; ++f) {
        std::snprintf(buf, sizeof buf, "%12.5E", std::sin(0.37 * k + f + iob) * 1e-3);
        s += buf;
      }
      s += '\n';
    }
  return s;
}

}  // namespace

int main() {
  using namespace duvore::wave;
  for (int nom : {4096, 4105}) {
    std::vector<std::complex<double>> x(2 * nom);
    for (int j = 0; j < 2 * nom; ++j) x[j] = {std::sin(0.1 * j), std::cos(0.3 * j)};
    double t_dft = seconds(
        [&] {
          volatile auto y = dft(x, 1);
          (void)y;
        },
        50);
    std::printf("dft, n = %d: %.3f ms\n", 2 * nom, 1e3 * t_dft);
  }
  const int nom = 4105, nob = 5;
  const std::string text = synthetic_file(nom, nob);
  ResultSpectra r;
  double t_read = seconds(
      [&] {
        std::istringstream in(text);
        r = read_result_file(in, "synthetic");
      },
      5);
  std::printf("read %d points x %d frequencies: %.1f ms (%.1f MB/s)\n", nob, nom, 1e3 * t_read,
              text.size() / t_read / 1e6);
  Motion m;
  double t_motion = seconds([&] { m = point_motion(r, 0, SignConvention::minus_iwt); }, 10);
  std::printf("time histories of one point (9 series): %.2f ms\n", 1e3 * t_motion);
  const auto periods = default_periods();
  double t_resp = seconds(
      [&] {
        for (double t : periods) (void)oscillator_peak(m.acc[0], m.grid.dt, t, 0.05);
      },
      10);
  std::printf("response spectrum, %zu periods, one component: %.2f ms\n", periods.size(),
              1e3 * t_resp);
}
