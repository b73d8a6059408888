#include "wave/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "wave/jma.h"

namespace duvore::wave {

using cplx = cplx;

cplx to_ordinary(cplx value, SignConvention convention) {
  return convention == SignConvention::minus_iwt ? value : std::conj(value);
}

TimeGrid time_grid(int nom, double dom) {
  if (nom < 1 || !(dom > 0)) throw std::invalid_argument("time_grid: need nom >= 1 and dom > 0");
  return {2 * nom, std::numbers::pi / (nom * dom)};
}

Synthesis::Synthesis(int nom, double dom)
    : nom_(nom),
      dom_(dom),
      grid_(time_grid(nom, dom)),
      inverse_(2 * static_cast<std::size_t>(nom), +1) {}

std::vector<std::vector<double>> Synthesis::series(
    const std::vector<std::vector<cplx>>& spectra) const {
  const int n = grid_.n;
  const double scale = dom_ / (2 * std::numbers::pi);  // 1/T
  std::vector<std::vector<double>> out(spectra.size(), std::vector<double>(n));
  std::vector<cplx> z(n);
  // Two real series a, b in one transform: z = a + i b has the spectrum Z(k) = A(k) + i B(k)
  // and Z(n - k) = conj(A(k)) + i conj(B(k)).
  for (std::size_t s = 0; s < spectra.size(); s += 2) {
    const std::vector<cplx>& a = spectra[s];
    static const std::vector<cplx> none;
    const std::vector<cplx>& b = s + 1 < spectra.size() ? spectra[s + 1] : none;
    if (a.size() != static_cast<std::size_t>(nom_) ||
        (!b.empty() && b.size() != static_cast<std::size_t>(nom_)))
      throw std::invalid_argument("Synthesis: spectrum of the wrong length");
    const cplx i(0, 1);
    z[0] = 0;
    for (int k = 1; k < nom_; ++k) {
      const cplx bk = b.empty() ? cplx{} : b[k - 1];
      z[k] = a[k - 1] + i * bk;
      z[n - k] = std::conj(a[k - 1]) + i * std::conj(bk);
    }
    z[nom_] = cplx(a[nom_ - 1].real(), b.empty() ? 0.0 : b[nom_ - 1].real());
    inverse_.transform(z);
    for (int j = 0; j < n; ++j) out[s][j] = z[j].real() * scale;
    if (s + 1 < spectra.size())
      for (int j = 0; j < n; ++j) out[s + 1][j] = z[j].imag() * scale;
  }
  return out;
}

std::array<std::vector<cplx>, 3> point_spectra(const ResultSpectra& r, int iob,
                                               SignConvention convention,
                                               const Corrections& corrections) {
  if (iob < 0 || iob >= r.nob) throw std::out_of_range("point_spectra: no such observation point");
  std::array<std::vector<cplx>, 3> x;
  for (auto& c : x) c.assign(r.nom, cplx{});
  for (int k = r.iom1; k <= r.nom; ++k) {
    const double gain = correction_gain(corrections, k * r.dom / (2 * std::numbers::pi));
    for (int c = 0; c < 3; ++c)
      x[c][k - 1] = gain * to_ordinary(r.spectra[iob][k - r.iom1][c], convention);
  }
  return x;
}

Motion synthesise(const std::array<std::vector<cplx>, 3>& spectra, double dom,
                  const Synthesis& synthesis) {
  const int nom = static_cast<int>(spectra[0].size());
  std::vector<std::vector<cplx>> s(12, std::vector<cplx>(nom));
  for (int c = 0; c < 3; ++c)
    for (int k = 1; k <= nom; ++k) {
      const double w = k * dom;
      const cplx a = spectra[c][k - 1];
      const cplx iw(0, w);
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

namespace {

constexpr double start_taper = 0.01, end_taper = 0.05;  // fractions of the record
constexpr int max_pad_factor = 16;

int padded_record_length(int n, double dt, const Corrections& c) {
  long long need = 2LL * n;
  if (c.highpass)
    need = std::max(need, n + static_cast<long long>(std::ceil(6 / (*c.highpass * dt))));
  need = std::min(need, static_cast<long long>(max_pad_factor) * n);
  long long big_n = 1;
  while (big_n < need) big_n *= 2;
  return static_cast<int>(big_n);
}

std::vector<double> record_taper(int n) {
  std::vector<double> w(n, 1.0);
  const int start = std::max(1, static_cast<int>(std::lround(start_taper * n)));
  const int end = std::max(1, static_cast<int>(std::lround(end_taper * n)));
  for (int j = 0; j < start && j < n; ++j)
    w[j] *= 0.5 * (1 - std::cos(std::numbers::pi * j / start));
  for (int j = 0; j < end && j < n; ++j)
    w[n - 1 - j] *= 0.5 * (1 - std::cos(std::numbers::pi * j / end));
  return w;
}

}  // namespace

RecordTransforms::RecordTransforms(int nom, double dt, int big_n)
    : nom(nom),
      big_n(big_n),
      dt(dt),
      periodic(nom, dt > 0 ? std::numbers::pi / (nom * dt) : 0),
      taper(record_taper(2 * nom)),
      forward(static_cast<std::size_t>(big_n), -1),
      inverse(static_cast<std::size_t>(big_n), +1),
      split_forward(static_cast<std::size_t>(big_n), -1),
      split_inverse(static_cast<std::size_t>(big_n), +1) {
  const int n = 2 * nom;
  if ((n & (n - 1)) == 0) split_periodic.emplace(static_cast<std::size_t>(n), +1);
}

RecordSynthesis::RecordSynthesis(int nom, double dt, const Corrections& corrections,
                                 std::shared_ptr<const RecordTransforms> shared)
    : nom_(nom),
      n_(2 * nom),
      big_n_(nom >= 1 && dt > 0 ? padded_record_length(2 * nom, dt, corrections) : 0),
      dt_(dt),
      start_level_(corrections.highpass.has_value()),
      level_samples_(std::max(1, static_cast<int>(std::lround(start_taper * n_)))),
      transforms_(shared && shared->nom == nom && shared->dt == dt && shared->big_n == big_n_
                      ? std::move(shared)
                      : std::make_shared<const RecordTransforms>(nom, dt, big_n_)) {
  const double df = 1 / (big_n_ * dt_);
  for (int j = 0; j <= big_n_ / 2; ++j) {
    gain_.push_back(correction_gain(corrections, j * df));
    jma_gain_.push_back(jma_filter_gain(j * df));
  }
}

namespace {

// Twelve half spectra, k = 0 ... N/2, from the corrected acceleration spectra `a`:
// acceleration, the periodic integrals (velocity, displacement) and the JMA-filtered
// acceleration, each for x, y, z.
std::vector<std::vector<cplx>> half_spectra(const std::array<std::vector<cplx>, 3>& a,
                                            const std::vector<double>& jma_gain, double dw,
                                            int half) {
  std::vector<std::vector<cplx>> h(12, std::vector<cplx>(half + 1));
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k <= half; ++k) {
      const cplx ak = a[c][k];
      h[c][k] = ak;
      h[9 + c][k] = ak * jma_gain[k];
      if (k == 0) continue;  // the periodic integrals have zero mean
      const cplx iw(0, k * dw);
      h[3 + c][k] = ak / iw;
      h[6 + c][k] = ak / (iw * iw);
    }
  return h;
}

// Back to time, two real series per transform, scaled by `scale` = 1 / (N dt).
std::vector<std::vector<double>> to_time(const std::vector<std::vector<cplx>>& h, int big_n,
                                         double scale, const Dft& inverse) {
  const int half = big_n / 2;
  const cplx i(0, 1);
  std::vector<std::vector<double>> t(12, std::vector<double>(big_n));
  std::vector<cplx> w(big_n);
  for (int s = 0; s < 12; s += 2) {
    const std::vector<cplx>& p = h[s];
    const std::vector<cplx>& q = h[s + 1];
    w[0] = cplx(p[0].real(), q[0].real());
    for (int k = 1; k < half; ++k) {
      w[k] = p[k] + i * q[k];
      w[big_n - k] = std::conj(p[k]) + i * std::conj(q[k]);
    }
    w[half] = cplx(p[half].real(), q[half].real());
    inverse.transform(w);
    for (int j = 0; j < big_n; ++j) {
      t[s][j] = w[j].real() * scale;
      t[s + 1][j] = w[j].imag() * scale;
    }
  }
  return t;
}

}  // namespace

Motion RecordSynthesis::motion(const std::array<std::vector<cplx>, 3>& spectra) const {
  const int big_n = big_n_, half = big_n_ / 2;
  const std::vector<std::vector<double>> acc =
      transforms_->periodic.series({spectra[0], spectra[1], spectra[2]});

  // With a high-pass filter, which takes out the zero frequency anyway, the level of the start
  // (the mean over the start taper) is subtracted first: it would otherwise become an edge.
  std::array<double, 3> level{};
  if (start_level_) {
    const int m = std::max(1, static_cast<int>(std::lround(start_taper * n_)));
    for (int c = 0; c < 3; ++c) {
      for (int j = 0; j < m; ++j) level[c] += acc[c][j];
      level[c] /= m;
    }
  }
  // Tapered and padded: x and y in one transform, z in another.
  const std::vector<double>& taper = transforms_->taper;
  std::vector<cplx> xy(big_n), z(big_n);
  for (int j = 0; j < n_; ++j) {
    xy[j] = cplx((acc[0][j] - level[0]) * taper[j], (acc[1][j] - level[1]) * taper[j]);
    z[j] = (acc[2][j] - level[2]) * taper[j];
  }
  transforms_->forward.transform(xy);
  transforms_->forward.transform(z);
  // Continuous transforms (times dt) with the corrections, k = 0 ... N/2.
  std::array<std::vector<cplx>, 3> a;
  for (auto& c : a) c.resize(half + 1);
  const cplx i(0, 1);
  for (int k = 0; k <= half; ++k) {
    const cplx p = xy[k], q = std::conj(xy[(big_n - k) % big_n]);
    const double g = gain_[k] * dt_;
    a[0][k] = g * 0.5 * (p + q);
    a[1][k] = g * (p - q) / (2.0 * i);
    a[2][k] = g * z[k];
  }
  const double dw = 2 * std::numbers::pi / (big_n * dt_);
  const double scale = 1 / (big_n * dt_);
  const std::vector<std::vector<double>> t =
      to_time(half_spectra(a, jma_gain_, dw, half), big_n, scale, transforms_->inverse);

  // At rest in the middle of the pad, the farthest from the record on either side: the time
  // since then is tau = t + (N - jr) dt for the record's samples.
  const int jr = n_ + (big_n - n_) / 2;
  Motion m;
  m.grid = grid();
  for (int c = 0; c < 3; ++c) {
    const double abar = a[c][0].real() * scale;  // mean over the padded length
    const double vr = t[3 + c][jr], dr = t[6 + c][jr];
    std::vector<double>& acc_c = m.acc[c];
    std::vector<double>& vel = m.vel[c];
    std::vector<double>& disp = m.disp[c];
    acc_c.assign(t[c].begin(), t[c].begin() + n_);
    m.jma[c].assign(t[9 + c].begin(), t[9 + c].begin() + n_);
    vel.resize(n_);
    disp.resize(n_);
    for (int j = 0; j < n_; ++j) {
      const double tau = (j + big_n - jr) * dt_;
      vel[j] = t[3 + c][j] - vr + abar * tau;
      disp[j] = t[6 + c][j] - dr - vr * tau + 0.5 * abar * tau * tau;
    }
  }
  return m;
}

Motion record_motion(const ResultSpectra& r, int iob, SignConvention convention, double dt,
                     const Corrections& corrections) {
  const RecordSynthesis synthesis(r.nom, dt, corrections);
  return synthesis.motion(point_spectra(r, iob, convention, {}));
}

UnitScale unit_scale(Units units) {
  switch (units) {
    case Units::gal:
      return {100, 100, 100, "cm/s2", "cm/s", "cm"};
    case Units::g:
      return {1 / standard_gravity, 100, 100, "g", "cm/s", "cm"};
    case Units::m:
      break;
  }
  return {1, 1, 1, "m/s2", "m/s", "m"};
}

}  // namespace duvore::wave
