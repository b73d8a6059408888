#include "source/envelope.h"

#include <cmath>

#include "model/constants.h"

namespace duvore {

namespace {

using constants::pi;  // 4 atan(1), as the envelope was always formed

// The root form used inside the iterations: value^(1/niter), floored to 0 below 1e-10. With
// niter = 0 the root form is never used and is 0 throughout (the power is not taken, which
// would divide by zero). The closing quarter-cosine can end a hair below zero through rounding
// at its last sample; that sample's root is 0, not the NaN of a fractional power of a negative.
double root_form(double value, int niter) {
  if (niter == 0 || !(value > 0)) return 0.0;
  const double root = std::pow(value, 1.0 / static_cast<double>(niter));
  return root < 1e-10 ? 0.0 : root;
}

// The closing quarter-cosine of both envelopes: from 1 at `start` it falls to 0 at
// `end` = start + width, after which the envelope is 0.
double closing_taper(double v, double t, double start, double end, double width) {
  if (!(t > start)) return v;
  return t <= end ? v * std::cos((t - start) * pi / 2 / width) : 0.0;
}

}  // namespace

BooreWindow boore_window(double fc, double dt, int nt, int niter) {
  BooreWindow w;
  w.tdu = 1.0 / fc;
  w.tw = 2.0 * w.tdu;
  w.b = 1.2531;
  w.c = w.b * 5.0 / w.tw;
  // 13.591409145 stands for 5e, which makes the peak value 1.
  w.a = std::pow(13.591409145 / w.tw, w.b);
  w.tdu2 = 2.0 * w.tdu;
  w.tdu3 = 3.0 * w.tdu;
  const auto n = static_cast<std::size_t>(nt > 0 ? nt : 0);
  w.bov.assign(n, 0.0);
  w.bovn.assign(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) * dt;
    // After the closing taper the envelope is 0 whatever the growth and decay: most of the
    // series at a small event's corner frequency, so they are not evaluated there.
    if (t > w.tdu2 && !(t <= w.tdu3)) continue;
    double v = w.a * std::pow(t, w.b) * std::exp(-w.c * t);
    v = closing_taper(v, t, w.tdu2, w.tdu3, w.tdu);
    w.bov[i] = v;
    w.bovn[i] = root_form(v, niter);
  }
  return w;
}

SatoEnvelope sato_envelope(double magnitude, double xxdis, double dt, int nt, int niter) {
  SatoEnvelope e;
  e.xxdis = xxdis;
  e.tta = 0.0;
  e.tbta = std::pow(10.0, 0.229 * magnitude - 1.112);
  e.tctb = std::pow(10.0, 0.433 * magnitude - 1.936);
  e.tdtc = std::pow(10.0, 0.778 * std::log10(xxdis) - 0.34);
  e.ttb = e.tbta + e.tta;
  e.ttc = e.tctb + e.ttb;
  e.ttd = e.tdtc + e.ttc;
  e.tdu15 = 1.5 * e.ttd;
  e.tdu05 = 0.5 * e.ttd;
  const double ln10 = std::log(10.0);
  const auto n = static_cast<std::size_t>(nt > 0 ? nt : 0);
  e.sato.assign(n, 0.0);
  e.saton.assign(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) * dt;
    double v = std::pow((t - e.tta) / e.tbta, 2.0);
    if (t > e.ttb) {
      // With a zero distance tdtc is 0 and the decay is exp(-inf) = 0 at once.
      v = t <= e.ttc ? 1.0 : std::exp(-ln10 * (t - e.ttc) / e.tdtc);
    }
    v = closing_taper(v, t, e.ttd, e.tdu15, e.tdu05);
    e.sato[i] = v;
    e.saton[i] = root_form(v, niter);
  }
  return e;
}

SatoSource sato_source(const Model& m, double element_smj, const Point& point) {
  if (m.iflt.nf != 1) return {m.smjmw.ssmj, m.smjmw.sxdis / 1000.0};
  const double dx = point.x - m.hypo.xh;
  const double dy = point.y - m.hypo.yh;
  const double dz = point.z - m.hypo.zh;
  return {element_smj, std::sqrt(dx * dx + dy * dy + dz * dz) / 1000.0};
}

}  // namespace duvore
