#include "wave/waveform.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "wave/jma.h"

namespace duvore::wave {

using cd = std::complex<double>;

cd to_ordinary(cd value, SignConvention convention) {
  return convention == SignConvention::minus_iwt ? value : std::conj(value);
}

TimeGrid time_grid(int nom, double dom) {
  if (nom < 1 || !(dom > 0)) throw std::invalid_argument("time_grid: need nom >= 1 and dom > 0");
  return {2 * nom, std::numbers::pi / (nom * dom)};
}

Synthesis::Synthesis(int nom, double dom)
    : nom_(nom), dom_(dom), grid_(time_grid(nom, dom)), inverse_(2 * nom, +1) {}

std::vector<std::vector<double>> Synthesis::series(
    const std::vector<std::vector<cd>>& spectra) const {
  const int n = grid_.n;
  const double scale = dom_ / (2 * std::numbers::pi);  // 1/T
  std::vector<std::vector<double>> out(spectra.size(), std::vector<double>(n));
  std::vector<cd> z(n);
  // Two real series a, b in one transform: z = a + i b has the spectrum Z(k) = A(k) + i B(k)
  // and Z(n - k) = conj(A(k)) + i conj(B(k)).
  for (std::size_t s = 0; s < spectra.size(); s += 2) {
    const std::vector<cd>& a = spectra[s];
    static const std::vector<cd> none;
    const std::vector<cd>& b = s + 1 < spectra.size() ? spectra[s + 1] : none;
    if (a.size() != static_cast<std::size_t>(nom_) ||
        (!b.empty() && b.size() != static_cast<std::size_t>(nom_)))
      throw std::invalid_argument("Synthesis: spectrum of the wrong length");
    const cd i(0, 1);
    z[0] = 0;
    for (int k = 1; k < nom_; ++k) {
      const cd bk = b.empty() ? cd{} : b[k - 1];
      z[k] = a[k - 1] + i * bk;
      z[n - k] = std::conj(a[k - 1]) + i * std::conj(bk);
    }
    z[nom_] = cd(a[nom_ - 1].real(), b.empty() ? 0.0 : b[nom_ - 1].real());
    inverse_.transform(z);
    for (int j = 0; j < n; ++j) out[s][j] = z[j].real() * scale;
    if (s + 1 < spectra.size())
      for (int j = 0; j < n; ++j) out[s + 1][j] = z[j].imag() * scale;
  }
  return out;
}

std::array<std::vector<cd>, 3> point_spectra(const ResultSpectra& r, int iob,
                                             SignConvention convention,
                                             const Corrections& corrections) {
  if (iob < 0 || iob >= r.nob) throw std::out_of_range("point_spectra: no such observation point");
  std::array<std::vector<cd>, 3> x;
  for (auto& c : x) c.assign(r.nom, cd{});
  for (int k = r.iom1; k <= r.nom; ++k) {
    const double gain = correction_gain(corrections, k * r.dom / (2 * std::numbers::pi));
    for (int c = 0; c < 3; ++c)
      x[c][k - 1] = gain * to_ordinary(r.spectra[iob][k - r.iom1][c], convention);
  }
  return x;
}

Motion synthesise(const std::array<std::vector<cd>, 3>& spectra, double dom,
                  const Synthesis& synthesis) {
  const int nom = static_cast<int>(spectra[0].size());
  std::vector<std::vector<cd>> s(12, std::vector<cd>(nom));
  for (int c = 0; c < 3; ++c)
    for (int k = 1; k <= nom; ++k) {
      const double w = k * dom;
      const cd a = spectra[c][k - 1];
      const cd iw(0, w);
      s[c][k - 1] = a;
      s[3 + c][k - 1] = a / iw;
      s[6 + c][k - 1] = a / (iw * iw);
      s[9 + c][k - 1] = a * jma_filter_gain(w / (2 * std::numbers::pi));
    }
  std::vector<std::vector<double>> t = synthesis.series(s);
  Motion m;
  m.grid = synthesis.grid();
  for (int c = 0; c < 3; ++c) {
    m.acc[c] = std::move(t[c]);
    m.vel[c] = std::move(t[3 + c]);
    m.disp[c] = std::move(t[6 + c]);
    m.jma[c] = std::move(t[9 + c]);
  }
  return m;
}

Motion point_motion(const ResultSpectra& r, int iob, SignConvention convention,
                    const Corrections& corrections) {
  const Synthesis synthesis(r.nom, r.dom);
  return synthesise(point_spectra(r, iob, convention, corrections), r.dom, synthesis);
}

UnitScale unit_scale(Units units) {
  switch (units) {
    case Units::gal:
      return {100, 100, 100, "cm/s2", "cm/s", "cm"};
    case Units::g:
      return {1 / kGravity, 100, 100, "g", "cm/s", "cm"};
    case Units::m:
      break;
  }
  return {1, 1, 1, "m/s2", "m/s", "m"};
}

}  // namespace duvore::wave
