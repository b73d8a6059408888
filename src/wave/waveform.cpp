#include "wave/waveform.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "wave/dft.h"

namespace duvore::wave {

using cd = std::complex<double>;

cd to_ordinary(cd value, SignConvention convention) {
  return convention == SignConvention::minus_iwt ? value : std::conj(value);
}

TimeGrid time_grid(int nom, double dom) {
  if (nom < 1 || !(dom > 0)) throw std::invalid_argument("time_grid: need nom >= 1 and dom > 0");
  return {2 * nom, std::numbers::pi / (nom * dom)};
}

std::vector<double> time_history(std::span<const cd> x, double dom, int order) {
  if (x.empty()) throw std::invalid_argument("time_history: no frequencies");
  if (order < 0 || order > 2) throw std::invalid_argument("time_history: order must be 0, 1 or 2");
  const int nom = static_cast<int>(x.size());
  const int n = 2 * nom;
  std::vector<cd> y(n);
  for (int k = 1; k <= nom; ++k) {
    cd v = x[k - 1];
    const cd iw(0, k * dom);
    for (int o = 0; o < order; ++o) v /= iw;
    if (k < nom) {
      y[k] = v;
      y[n - k] = std::conj(v);
    } else {
      y[k] = v.real();
    }
  }
  std::vector<cd> t = dft(y, +1);
  std::vector<double> out(n);
  const double scale = dom / (2 * std::numbers::pi);  // 1/T
  for (int j = 0; j < n; ++j) out[j] = t[j].real() * scale;
  return out;
}

Motion point_motion(const ResultSpectra& r, int iob, SignConvention convention) {
  if (iob < 0 || iob >= r.nob) throw std::out_of_range("point_motion: no such observation point");
  Motion m;
  m.grid = time_grid(r.nom, r.dom);
  std::vector<cd> x(r.nom);
  for (int c = 0; c < 3; ++c) {
    for (int k = 1; k <= r.nom; ++k)
      x[k - 1] = k < r.iom1 ? cd{} : to_ordinary(r.spectra[iob][k - r.iom1][c], convention);
    m.acc[c] = time_history(x, r.dom, 0);
    m.vel[c] = time_history(x, r.dom, 1);
    m.disp[c] = time_history(x, r.dom, 2);
  }
  return m;
}

}  // namespace duvore::wave
