// RecordSynthesis::motion_into: the steps of RecordSynthesis::motion on split arrays (SplitFft),
// with the same operations on each value.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "wave/waveform.h"

namespace duvore::wave {
namespace {

// The largest magnitude below which the written-out divisions equal the library's: their
// quotients a / w and b / w^2 stay finite for every frequency of a record.
constexpr double written_out_limit = 1e290;

bool beyond(double v) { return !(std::abs(v) <= written_out_limit); }

}  // namespace

void load_point_spectra(const ResultSpectra& r, int iob, RecordWorkspace& ws) {
  const auto& point = r.spectra[static_cast<std::size_t>(iob)];
  for (int c = 0; c < 3; ++c) {
    std::vector<cplx>& x = ws.spectra[static_cast<std::size_t>(c)];
    std::fill(x.begin(), x.end(), cplx{});
    for (int k = r.iom1; k <= r.nom; ++k)
      x[static_cast<std::size_t>(k - 1)] =
          point[static_cast<std::size_t>(k - r.iom1)][static_cast<std::size_t>(c)];
  }
}

RecordWorkspace RecordSynthesis::workspace() const {
  RecordWorkspace ws;
  for (auto& c : ws.spectra) c.assign(static_cast<std::size_t>(nom_), cplx{});
  ws.re.resize(static_cast<std::size_t>(big_n_));
  ws.im.resize(static_cast<std::size_t>(big_n_));
  const auto half = static_cast<std::size_t>(big_n_ / 2);
  for (int c = 0; c < 3; ++c) {
    ws.ar[c].resize(half + 1);
    ws.ai[c].resize(half + 1);
  }
  ws.half.resize(4 * (half + 1));
  return ws;
}

void RecordSynthesis::motion_into(RecordWorkspace& ws, Motion& m) const {
  if (!split_motion(ws, m)) m = motion(ws.spectra);
}

// The operations on each value are those of motion()'s complex arithmetic, written out: for
// p = (pr, pi) and the constant i = (0, 1),
//   p + i q = (pr + (0 qr - qi), pi + (0 qi + qr)),
// a real times a complex number multiplies both parts, and the library's complex division
// (Smith's method with its scalings by powers of two, which change no quotient) gives for the
// divisors of the record, with a = (ar, ai):
//   a / (0, d) = ((0 ar + ai) / d, (0 ai - ar) / d)      for d > 0 (i w, and 2 i),
//   a / (-e, +0) = ((ar + (-0) ai) / -e, (ai - (-0) ar) / -e)   for e > 0 ((i w)^2),
// where the products with zero keep the signs of zeros the library's forms give, and its
// quotients a / d that the products with zero take are finite below written_out_limit. Every
// input of a transform is formed in its bit-reversed place (SplitFft::transform_reversed).
// Only the outputs that are used are looked at for NaN: an output that does not descend from
// a product that went NaN in both parts is the same in both forms (see SplitFft). A test
// compares every double with motion()'s.
bool RecordSynthesis::split_motion(RecordWorkspace& ws, Motion& m) const {
  if (!transforms_->split_periodic) return false;
  for (const auto& c : ws.spectra)
    for (const cplx& v : c)
      if (beyond(v.real()) || beyond(v.imag())) return false;
  std::array<double, 3> vr{}, dr{};
  if (!periodic_acceleration(ws, m) || !corrected_spectra(ws, m) || !twelve_series(ws, m, vr, dr))
    return false;
  // From rest in the middle of the pad (motion()).
  const int n = n_, big_n = big_n_, jr = n + (big_n - n) / 2;
  const double scale = 1 / (big_n * dt_);
  m.grid = grid();
  for (int c = 0; c < 3; ++c) {
    const double abar = ws.ar[c][0] * scale;
    double* vel = m.vel[c].data();
    double* disp = m.disp[c].data();
    for (int j = 0; j < n; ++j) {
      const double tau = (j + big_n - jr) * dt_;
      vel[j] = vel[j] - vr[c] + abar * tau;
      disp[j] = disp[j] - dr[c] - vr[c] * tau + 0.5 * abar * tau * tau;
    }
  }
  return true;
}

// 1. The record's acceleration, two components per transform (Synthesis::series): x and y
//    into m.acc[0], m.acc[1], z (with a zero partner) into m.acc[2]. False where an output is
//    NaN.
bool RecordSynthesis::periodic_acceleration(RecordWorkspace& ws, Motion& m) const {
  const int n = n_, nom = nom_;
  double* pre = ws.re.data();  // the first n of the padded length's buffers (N >= 2 n)
  double* pim = ws.im.data();
  // Synthesis's 1 / T, dom / (2 pi) with the dom the periodic synthesis was made with.
  const double pscale = std::numbers::pi / (nom * dt_) / (2 * std::numbers::pi);
  for (auto& v : m.acc) v.resize(static_cast<std::size_t>(n));
  bool nan = false;
  const std::uint32_t* prev = transforms_->split_periodic->reversed();
  for (int s = 0; s < 3; s += 2) {
    const cplx* a = ws.spectra[s].data();
    const cplx* b = s + 1 < 3 ? ws.spectra[s + 1].data() : nullptr;
    pre[prev[0]] = 0;
    pim[prev[0]] = 0;
    for (int k = 1; k < nom; ++k) {
      const double ar = a[k - 1].real(), ai = a[k - 1].imag();
      const double br = b ? b[k - 1].real() : 0.0, bi = b ? b[k - 1].imag() : 0.0;
      pre[prev[k]] = ar + (0.0 * br - bi);
      pim[prev[k]] = ai + (0.0 * bi + br);
      pre[prev[n - k]] = ar + (0.0 * br - -bi);
      pim[prev[n - k]] = -ai + (0.0 * -bi + br);
    }
    pre[prev[nom]] = a[nom - 1].real();
    pim[prev[nom]] = b ? b[nom - 1].real() : 0.0;
    transforms_->split_periodic->transform_reversed(pre, pim);
    double* x = m.acc[s].data();
    for (int j = 0; j < n; ++j) {
      x[j] = pre[j] * pscale;
      nan |= pre[j] != pre[j];
    }
    if (b) {
      double* y = m.acc[s + 1].data();
      for (int j = 0; j < n; ++j) {
        y[j] = pim[j] * pscale;
        nan |= pim[j] != pim[j];
      }
    }
  }
  return !nan;
}

// 2. Level of the start, taper, pad; the forward transforms; the corrected half spectra into
//    ws.ar, ws.ai. False where a value is NaN or too large for the divisions of step 3.
bool RecordSynthesis::corrected_spectra(RecordWorkspace& ws, const Motion& m) const {
  const int big_n = big_n_, half = big_n_ / 2, n = n_;
  double* re = ws.re.data();
  double* im = ws.im.data();
  std::array<double, 3> level{};
  if (start_level_)
    for (int c = 0; c < 3; ++c) {
      for (int j = 0; j < level_samples_; ++j) level[c] += m.acc[c][j];
      level[c] /= level_samples_;
    }
  // The record's sample j < n (n and N powers of two, N = 2^a n) has its bit-reversed place
  // at rev_n(j) 2^a: place t 2^a holds sample rev_n(t), every other place a zero.
  const std::uint32_t* prev = transforms_->split_periodic->reversed();
  const int a = std::countr_zero(static_cast<unsigned>(big_n / n));
  bool nan = false;
  for (int pass = 0; pass < 2; ++pass) {
    // pass 0: x + i y; pass 1: z + i 0.
    const double* x = m.acc[pass == 0 ? 0 : 2].data();
    const double* y = m.acc[1].data();
    const double lx = level[pass == 0 ? 0 : 2], ly = level[1];
    std::fill(re, re + big_n, 0.0);
    std::fill(im, im + big_n, 0.0);
    for (int t = 0; t < n; ++t) {
      const std::uint32_t j = prev[t];
      re[t << a] = (x[j] - lx) * transforms_->taper[j];
      im[t << a] = pass == 0 ? (y[j] - ly) * transforms_->taper[j] : 0.0;
    }
    transforms_->split_forward.transform_reversed(re, im);
    if (pass == 0) {
      double *a0r = ws.ar[0].data(), *a0i = ws.ai[0].data();
      double *a1r = ws.ar[1].data(), *a1i = ws.ai[1].data();
      for (int k = 0; k <= half; ++k) {
        const int mk = (big_n - k) % big_n;
        const double pr = re[k], pi = im[k], qr = re[mk], qi = -im[mk];
        nan |= (pr != pr) | (pi != pi) | (qr != qr) | (qi != qi);
        const double g = gain_[k] * dt_;
        const double g2 = g * 0.5;
        a0r[k] = g2 * (pr + qr);
        a0i[k] = g2 * (pi + qi);
        const double dr = g * (pr - qr), di = g * (pi - qi);
        a1r[k] = (0.0 * dr + di) / 2.0;
        a1i[k] = (0.0 * di - dr) / 2.0;
      }
    } else {
      double *a2r = ws.ar[2].data(), *a2i = ws.ai[2].data();
      for (int k = 0; k <= half; ++k) {
        const double g = gain_[k] * dt_;
        a2r[k] = g * re[k];
        a2i[k] = g * im[k];
        nan |= (re[k] != re[k]) | (im[k] != im[k]);
      }
    }
  }
  if (nan) return false;
  // The quotients by w and w^2 stay finite (w >= dw).
  const double dw = 2 * std::numbers::pi / (big_n * dt_);
  const double limit = written_out_limit * std::min(1.0, dw * dw);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k <= half; ++k)
      if (!(std::abs(ws.ar[c][k]) <= limit && std::abs(ws.ai[c][k]) <= limit)) return false;
  return true;
}

// The half spectrum of series s (0 ... 11) at k = 0 ... N/2 into h[4 k], h[4 k + 1]: kind
// s / 3 (0 acceleration, 1 velocity, 2 displacement, 3 JMA), component s % 3; the periodic
// integrals are zero at k = 0.
void RecordSynthesis::half_spectrum(const RecordWorkspace& ws, int s, double* __restrict h) const {
  const auto half = static_cast<std::size_t>(big_n_ / 2);
  const double* __restrict ar = ws.ar[s % 3].data();
  const double* __restrict ai = ws.ai[s % 3].data();
  const double dw = 2 * std::numbers::pi / (big_n_ * dt_);
  switch (s / 3) {
    case 0:
      for (std::size_t k = 0; k <= half; ++k) {
        h[4 * k] = ar[k];
        h[4 * k + 1] = ai[k];
      }
      return;
    case 1:
      h[0] = 0, h[1] = 0;
      for (std::size_t k = 1; k <= half; ++k) {
        const double d = static_cast<double>(k) * dw;  // i w = (0, d)
        h[4 * k] = (0.0 * ar[k] + ai[k]) / d;
        h[4 * k + 1] = (0.0 * ai[k] - ar[k]) / d;
      }
      return;
    case 2:
      h[0] = 0, h[1] = 0;
      for (std::size_t k = 1; k <= half; ++k) {
        const double d = static_cast<double>(k) * dw;
        const double e = -(d * d);  // (i w)^2 = (0 d - d d, 0 d + d 0) = (-d^2, +0)
        h[4 * k] = (ar[k] + -0.0 * ai[k]) / e;
        h[4 * k + 1] = (ai[k] - -0.0 * ar[k]) / e;
      }
      return;
    default:
      for (std::size_t k = 0; k <= half; ++k) {
        h[4 * k] = ar[k] * jma_gain_[k];
        h[4 * k + 1] = ai[k] * jma_gain_[k];
      }
      return;
  }
}

// 3. The twelve series (acceleration, velocity and displacement as periodic integrals, the
//    JMA-filtered acceleration), two per inverse transform, and of each only the record's
//    samples and the rest point (vr, dr: velocity and displacement there). False where one of
//    those is NaN.
bool RecordSynthesis::twelve_series(RecordWorkspace& ws, Motion& m, std::array<double, 3>& vr,
                                    std::array<double, 3>& dr) const {
  const int big_n = big_n_, half = big_n_ / 2, n = n_;
  const int jr = n + (big_n - n) / 2;
  const double scale = 1 / (big_n * dt_);
  double* re = ws.re.data();
  double* im = ws.im.data();
  for (auto& v : m.vel) v.resize(static_cast<std::size_t>(n));
  for (auto& v : m.disp) v.resize(static_cast<std::size_t>(n));
  for (auto& v : m.jma) v.resize(static_cast<std::size_t>(n));
  std::array<double*, 12> out{};
  for (int c = 0; c < 3; ++c) {
    out[c] = m.acc[c].data();  // the record's acceleration is no longer needed
    out[3 + c] = m.vel[c].data();
    out[6 + c] = m.disp[c].data();
    out[9 + c] = m.jma[c].data();
  }
  const double* h = ws.half.data();  // p and q side by side: h[4 k ...] = pr, pi, qr, qi
  const std::uint32_t* rev = transforms_->split_inverse.reversed();
  bool nan = false;
  for (int s = 0; s < 12; s += 2) {
    half_spectrum(ws, s, ws.half.data());
    half_spectrum(ws, s + 1, ws.half.data() + 2);
    // p + i q at k, conj(p) + i conj(q) at N - k. Place 2t holds k = rev(2t) < N/2, place
    // 2t + 1 holds k + N/2, whose spectrum is that at N/2 - k conjugated; place 0 holds k = 0,
    // place 1 holds N/2 (real parts only).
    re[0] = h[0];
    im[0] = h[2];
    const auto uhalf = static_cast<std::size_t>(half);
    re[1] = h[4 * uhalf];
    im[1] = h[4 * uhalf + 2];
    for (std::size_t t = 1; t < uhalf; ++t) {
      const double* p = h + 4 * std::size_t{rev[2 * t]};
      const double* q = h + 4 * (uhalf - rev[2 * t]);
      re[2 * t] = p[0] + (0.0 * p[2] - p[3]);
      im[2 * t] = p[1] + (0.0 * p[3] + p[2]);
      re[2 * t + 1] = q[0] + (0.0 * q[2] - -q[3]);
      im[2 * t + 1] = -q[1] + (0.0 * -q[3] + q[2]);
    }
    transforms_->split_inverse.transform_reversed(re, im);
    nan |= (re[jr] != re[jr]) | (im[jr] != im[jr]);
    for (int t = 0; t < 2; ++t) {
      const int series = s + t;
      const double* v = t == 0 ? re : im;
      double* dst = out[series];
      for (int j = 0; j < n; ++j) {
        dst[j] = v[j] * scale;
        nan |= v[j] != v[j];
      }
      if (series >= 3 && series < 6) vr[series - 3] = v[jr] * scale;
      if (series >= 6 && series < 9) dr[series - 6] = v[jr] * scale;
    }
  }
  return !nan;
}

}  // namespace duvore::wave
