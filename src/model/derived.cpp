#include "model/derived.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "model/constants.h"

namespace duvore {

namespace {

// An integer power as the run-time library forms it, by repeated squaring: x * (x * x).
double cube(double x) { return x * (x * x); }

}  // namespace

double rigidity(const Strc& strc) { return strc.dens * strc.vs * strc.vs; }

double fault_moment(double rigidity, double slip, double length, double width) {
  return rigidity * slip * length * width * 1e10;
}

double element_moment(const Model& m, int is) {
  const auto k = static_cast<std::size_t>(is);
  const double sfd = m.flt.slip[k] / static_cast<double>(m.iflt.nd);
  return rigidity(m.strc) * sfd * m.flt.sublength * m.flt.subwidth * 1e10;
}

double element_moment_of_check_file(const Model& m, int is) {
  const auto k = static_cast<std::size_t>(is);
  const double snf = m.iflt.nd;
  return rigidity(m.strc) * m.flt.slip[k] * m.flt.sublength * m.flt.subwidth / snf * 1.0e10;
}

double element_potency(const Model& m, int is) {
  const auto k = static_cast<std::size_t>(is);
  return ((m.flt.slip[k] * m.flt.sublength) * m.flt.subwidth) / m.iflt.nd;
}

double moment_magnitude(double sm0) { return (std::log10(sm0) - 16.1) / 1.5; }

double jma_magnitude(double sm0) { return (std::log10(sm0) - 17.72) / 1.17; }

double corner_frequency(double sdrop, double ssm0, double vs) {
  constexpr double sfac = 0.3333333333333333;
  return std::pow(sdrop / ssm0, sfac) * 4.9e6 * vs / 1000;
}

Separation separation(const Flt& flt, int is, const Point& p) {
  const auto k = static_cast<std::size_t>(is);
  Separation s;
  s.rx = flt.xs[k] - p.x;
  s.ry = flt.ys[k] - p.y;
  s.rz = flt.zs[k] - p.z;
  s.rr = std::sqrt(s.rx * s.rx + s.ry * s.ry + s.rz * s.rz);
  return s;
}

double centre_tolerance(const Flt& flt) {
  return std::max(0.1, 1e-4 * std::min(flt.sublength, flt.subwidth));
}

bool at_subfault_centre(const Flt& flt, int is, const Point& p) {
  return separation(flt, is, p).rr <= centre_tolerance(flt);
}

double least_peak_acceleration(const Freq& freq, const Spectra& a, int iob) {
  double largest = 0;
  for (const Table3<cplx>* g : {&a.gx, &a.gy, &a.gz}) {
    // Summed relative to the largest modulus, so that no square overflows: the result is
    // infinite or NaN only for a spectrum that is.
    double top = 0;
    for (int k = freq.iom1; k <= freq.nom; ++k) {
      const double r = std::abs((*g)(k, iob, 0));
      if (!std::isfinite(r)) return r;
      top = std::max(top, r);
    }
    if (top == 0) continue;
    double sum = 0;
    for (int k = freq.iom1; k <= freq.nom; ++k)
      sum += (k == freq.nom ? 1.0 : 2.0) * std::norm((*g)(k, iob, 0) / top);
    largest = std::max(largest, top * std::sqrt(sum));
  }
  return largest * freq.dom / constants::two_pi;
}

double hypocentral_distance(const Hypo& h, const Point& p) {
  const double xx = p.x - h.xh, yy = p.y - h.yh, zz = p.z - h.zh;
  return std::sqrt((xx * xx + yy * yy) + zz * zz);
}

WholeFault whole_fault(const Model& m) {
  const int nf = m.iflt.nf;
  WholeFault w;
  double fdsum = 0;
  for (int j = 0; j < nf; ++j) fdsum = fdsum + m.flt.slip[static_cast<std::size_t>(j)];
  w.fdavg = fdsum / nf;
  const double slength = m.iflt.nl * m.flt.sublength;
  const double dwidth = m.iflt.nw * m.flt.subwidth;
  w.sm0l = fault_moment(rigidity(m.strc), w.fdavg, slength, dwidth);
  w.rl = std::sqrt(slength * dwidth / constants::pi) / 1000;
  if (nf == 1) {
    w.fcl = m.flt.fc[0];
    w.sdropl = cube(w.fcl / (m.strc.vs * 4.9e6 / 1000)) * w.sm0l;
  } else {
    w.sdropl = 7 * w.sm0l / (16 * cube(w.rl) * 1.0e21);
    const double sfac = 1.0 / 3.0;
    w.fcl = std::pow(w.sdropl / w.sm0l, sfac) * 4.9e6 * m.strc.vs / 1000;
  }
  return w;
}

}  // namespace duvore
