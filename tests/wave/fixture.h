// Small result files for the tests, written by an E12.5 formatter of the tests' own (built on
// printf, independent of the program's formatted-output module), in the documented layout.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>

namespace duvore::wave::testing {

// A Gaussian pulse g(t) = exp(-(t - t0)^2 / (2 s^2)) and its derivatives, with its ordinary
// transform G(w) = s sqrt(2 pi) exp(-s^2 w^2 / 2) exp(-i w t0).
struct Gaussian {
  double t0, s;
  double g(double t) const { return std::exp(-(t - t0) * (t - t0) / (2 * s * s)); }
  double g1(double t) const { return -(t - t0) / (s * s) * g(t); }
  double g2(double t) const { return ((t - t0) * (t - t0) / (s * s * s * s) - 1 / (s * s)) * g(t); }
  // Integral of g from -infinity to t.
  double integral(double t) const {
    return s * std::sqrt(2 * std::numbers::pi) * 0.5 * std::erfc(-(t - t0) / (s * std::sqrt(2.0)));
  }
  std::complex<double> spectrum(double w) const {
    return s * std::sqrt(2 * std::numbers::pi) * std::exp(-s * s * w * w / 2) *
           std::exp(std::complex<double>(0, -w * t0));
  }
};

// Fortran E12.5: "0.ddddd" mantissa in [0.1, 1), the exponent as E+dd, or as +ddd without the
// letter when it needs three digits; right-justified in 12 columns.
inline std::string e12_5(double v) {
  char buf[40];
  if (v == 0) return " 0.00000E+00";
  std::snprintf(buf, sizeof buf, "%.4E", std::abs(v));  // d.ddddE+xx, rounded to five digits
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 4);
  int exponent = std::atoi(buf + 7) + 1;
  std::string e;
  if (std::abs(exponent) < 100) {
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else {
    std::snprintf(buf, sizeof buf, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  std::string field = std::string(v < 0 ? "-" : "") + "0." + digits + buf;
  return std::string(12 - field.size(), ' ') + field;
}

// spectrum(iob, k) gives the x, y, z values of point iob (1-based) at frequency index k, in the
// convention the file is to hold.
using SpectrumFn = std::function<std::array<std::complex<double>, 3>(int iob, int k)>;

inline std::string result_file_text(double dom, int iom1, int nom, int nob, const SpectrumFn& f) {
  char buf[64];
  std::string s;
  std::snprintf(buf, sizeof buf, " %10.6f%10d%10d\n", dom, iom1, nom);
  s += buf;
  std::snprintf(buf, sizeof buf, " %10d\n\n\n\n", nob);
  s += buf;
  for (int iob = 1; iob <= nob; ++iob)
    for (int k = iom1; k <= nom; ++k) {
      s += ' ';
      for (const auto& c : f(iob, k)) s += e12_5(c.real()) + e12_5(c.imag());
      s += '\n';
    }
  return s;
}

}  // namespace duvore::wave::testing
