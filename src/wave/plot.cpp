#include "wave/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "wave/wave_error.h"

#ifdef DUVORE_WAVE_PLOTS
#include <plplot.h>
#endif

namespace duvore::wave {

#ifndef DUVORE_WAVE_PLOTS

bool plots_available() { return false; }
void plot_motion(const std::string&, const Motion&, const std::string&) {
  throw WaveError("this duvore-wave was built without PLplot: no plots");
}
void plot_response(const std::string&, const std::vector<double>&,
                   const std::array<std::vector<double>, 3>&, double, const std::string&) {
  throw WaveError("this duvore-wave was built without PLplot: no plots");
}

#else

namespace {

constexpr const char* kComponent[3] = {"x", "y", "z"};

// PLplot ends the process on its own errors; the only one a run can provoke is an unwritable
// file, so that is checked beforehand and reported as an ordinary write failure.
void check_writable(const std::string& path) {
  std::ofstream probe(path, std::ios::binary | std::ios::trunc);
  if (!probe) throw WaveError(path + ": cannot write the plot");
}

// White background, black frame and labels, then blue, red and green curves.
void begin_page(const std::string& path, int columns, int rows, const char* geometry) {
  check_writable(path);
  plsdev("pngcairo");
  plsfnam(path.c_str());
  plsetopt("geometry", geometry);
  const PLINT r[] = {255, 0, 0, 200, 0};
  const PLINT g[] = {255, 0, 60, 0, 130};
  const PLINT b[] = {255, 0, 200, 0, 0};
  plscmap0(r, g, b, 5);
  plssub(columns, rows);
  plinit();
}

// Symmetric y range with a floor, so that an all-zero trace still gets a frame.
double half_range(const std::vector<double>& y) {
  double m = 0;
  for (double v : y) m = std::max(m, std::abs(v));
  return m > 0 ? 1.05 * m : 1.0;
}

}  // namespace

bool plots_available() { return true; }

void plot_motion(const std::string& path, const Motion& m, const std::string& title) {
  begin_page(path, 3, 3, "1500x1000");
  const int n = m.grid.n;
  std::vector<double> t(n);
  for (int j = 0; j < n; ++j) t[j] = j * m.grid.dt;
  const double tmax = n * m.grid.dt;
  const std::array<const std::array<std::vector<double>, 3>*, 3> rows = {&m.acc, &m.vel, &m.disp};
  const char* ylabel[3] = {"acceleration (m/s#u2#d)", "velocity (m/s)", "displacement (m)"};
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) {
      const std::vector<double>& y = (*rows[row])[c];
      pladv(0);
      plvsta();
      const double h = half_range(y);
      plcol0(1);
      plwind(0, tmax, -h, h);
      plbox("bcnst", 0, 0, "bcnstv", 0, 0);
      std::string top = row == 0 ? title + "  " + kComponent[c] : "";
      pllab("time (s)", ylabel[row], top.c_str());
      plcol0(2 + c);
      plline(n, t.data(), y.data());
    }
  }
  plend();
}

void plot_response(const std::string& path, const std::vector<double>& periods,
                   const std::array<std::vector<double>, 3>& psa, double damping,
                   const std::string& title) {
  begin_page(path, 1, 1, "900x700");
  const std::size_t n = periods.size();
  double ymax = 0, ymin = 0;
  for (const auto& comp : psa)
    for (double v : comp)
      if (v > 0) {
        ymax = std::max(ymax, v);
        ymin = ymin > 0 ? std::min(ymin, v) : v;
      }
  if (!(ymax > 0)) ymin = 1e-3, ymax = 1;
  const double xlo = std::log10(*std::min_element(periods.begin(), periods.end()));
  const double xhi = std::log10(*std::max_element(periods.begin(), periods.end()));
  const double ylo = std::floor(std::log10(ymin)), yhi = std::ceil(std::log10(ymax));
  pladv(0);
  plvsta();
  plcol0(1);
  plwind(xlo, xhi > xlo ? xhi : xlo + 1, ylo, yhi > ylo ? yhi : ylo + 1);
  plbox("bcnstl", 0, 0, "bcnstlv", 0, 0);
  char label[64];
  std::snprintf(label, sizeof label, "pseudo-spectral acceleration (m/s#u2#d), %g%% damping",
                100 * damping);
  pllab("period (s)", label, title.c_str());
  std::vector<double> x, y;
  for (int c = 0; c < 3; ++c) {
    x.clear();
    y.clear();
    for (std::size_t i = 0; i < n; ++i)
      if (psa[c][i] > 0) {
        x.push_back(std::log10(periods[i]));
        y.push_back(std::log10(psa[c][i]));
      }
    plcol0(2 + c);
    if (!x.empty()) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plptex(xlo + 0.05 * (xhi - xlo), yhi - 0.07 * (c + 1) * (yhi - ylo), 1, 0, 0, kComponent[c]);
  }
  plend();
}

#endif

}  // namespace duvore::wave
