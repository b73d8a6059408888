#include "gmpe/si_midorikawa_1999.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace duvore::gmpe {

namespace {

// Coefficients of the crustal-event equations of the paper (fault-type term d = 0), as restated
// in the technical reports of the national seismic hazard maps for Japan (NIED, 2009,
// eq. 3.5.1-1) and implemented in the OpenQuake hazard library
// (openquake/hazardlib/gsim/si_midorikawa_1999.py, GNU AGPL v3), from which they were read.
struct Coefficients {
  double a, h, e, c0, k;  // log10 Y = a Mw + h D + e - log10(X + c0 10^(0.5 Mw)) - k X
};
constexpr Coefficients pga_coefficients{0.50, 0.0043, 0.61, 0.0055, 0.003};
constexpr Coefficients pgv_coefficients{0.58, 0.0038, -1.29, 0.0028, 0.002};

// Fujimoto and Midorikawa (2006): log10 ARV = 2.367 - 0.852 log10 Vs30.
constexpr double arv_slope = 0.852, pgv_vs30 = 600;
constexpr double sigma_pga = 0.27;

double log10_median(const Coefficients& c, const Earthquake& eq, double x) {
  return c.a * eq.mw + c.h * eq.depth + c.e - std::log10(x + c.c0 * std::pow(10.0, 0.5 * eq.mw)) -
         c.k * x;
}

double sigma_pgv(double x) {
  if (x <= 20) return 0.23;
  if (x <= 30) return 0.23 - 0.03 * std::log10(x / 20) / std::log10(30.0 / 20.0);
  return 0.20;
}

}  // namespace

std::string SiMidorikawa1999::reference() const {
  return "Si & Midorikawa (1999), J. Struct. Constr. Eng. AIJ 523, crustal events";
}

bool SiMidorikawa1999::supports(const Measure& m) const { return m.quantity != Quantity::psa; }

Prediction SiMidorikawa1999::predict(const Earthquake& eq, const Site& site,
                                     const Measure& m) const {
  if (!supports(m)) throw std::invalid_argument("SM99: PGA and PGV only");
  const double x = site.distances.rrup;
  if (m.quantity == Quantity::pga)  // cm/s^2
    return {std::pow(10.0, log10_median(pga_coefficients, eq, x)) / 100,
            sigma_pga * std::numbers::ln10};
  const double amplification = std::pow(site.vs30 / pgv_vs30, -arv_slope);
  return {std::pow(10.0, log10_median(pgv_coefficients, eq, x)) * amplification / 100,
          sigma_pgv(x) * std::numbers::ln10};
}

}  // namespace duvore::gmpe
