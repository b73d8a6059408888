// The published models of how a scenario's rupture varies from one realization to the next:
// where the hypocentre is, how the slip is distributed over the sub-faults, and the stress drop.
// Pure functions of their arguments and of draws of a counter-based generator keyed by the
// realization, so that any realization's rupture is computed alone, on any process or thread.
//
// - Hypocentre: uniform along strike within the central 60 % of the length and down dip within
//   20 to 80 % of the width, the rule of the scenario runs of the SCEC Broadband Platform
//   (Maechling, Silva, Callaghan and Jordan, 2015, Seismol. Res. Lett. 86(1), 27-38; the
//   platform's scenario batch tool, bbp/utils/batch/bbp_hpcc_scenario.py, generate_src_files,
//   draws HYPO_ALONG_STK uniform in +-0.3 L about the centre and HYPO_DOWN_DIP uniform in
//   0.2 W to 0.8 W, the hypocentre of each of its realizations).
// - Slip: a Gaussian random field of unit variance with the von Karman autocorrelation of
//   Mai and Beroza (2002, J. Geophys. Res. 107(B11), 2308),
//       C(r) = r^H K_H(r) / (2^(H-1) Gamma(H)),  r = sqrt((x/a_x)^2 + (z/a_z)^2),
//   whose correlation lengths scale with the moment magnitude as they found for that model:
//   log10 a_x = 0.5 Mw - 2.5 and log10 a_z = 0.3333 Mw - 1.5 (a in km); the Hurst
//   exponent H = 0.71 is 3 - D for their median fractal dimension D = 2.29 +- 0.23 of the slip
//   spectra (a 2-D field whose spectrum falls as k^-(2H+2) has D = 3 - H). The field is drawn
//   exactly on the sub-fault centres (Cholesky factor of the covariance matrix; at most a few
//   hundred sub-faults). It multiplies the input's slips, the mean pattern, as a log-normal
//   factor exp(s g - s^2/2) of mean 1 and coefficient of variation 0.85, the slip variation of
//   the Graves and Pitarka (2010, BSSA 100(5A), 2095-2123) rupture generator (SLIP_SIGMA =
//   0.85 in the platform's genslip_cfg.py): a log-normal factor keeps every slip positive
//   without the clipped tail and the biased mean of a clipped normal 1 + 0.85 g (12 % of the
//   sub-faults below 0), and keeps the mean pattern as the mean. The varied slips are scaled
//   so that their sum, and so the whole fault's moment and Mw, are the input's to rounding.
// - Stress drop: one log-normal factor exp(sigma_ln z) per realization (between-event), of
//   median 1. The default sigma_ln = 0.52 gives a between-event spread at short periods equal
//   to the tau of Boore, Stewart, Seyhan and Atkinson (2014) at PGA for M >= 5.5 (0.348, the
//   table in src/gmpe/bssa14.cpp): in the omega-squared model the high-frequency spectral
//   level at a fixed moment grows as stress drop^(2/3) (Brune, 1970; Boore, 1983), so
//   sigma_ln(stress drop) = 1.5 tau, the argument of Cotton, Archuleta and Causse (2013,
//   Seismol. Res. Lett. 84(1), 42-48, "What is sigma of the stress drop?").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "random/philox.h"

namespace duvore::variation {

// What varies, as --vary names it.
struct Choice {
  bool hypocentre = false, slip = false, stress = false;
  bool any() const { return hypocentre || slip || stress; }
  bool operator==(const Choice&) const = default;
};

// "all" or a comma-separated choice of hypocentre, slip, stress (each at most once). Throws
// std::invalid_argument with a message naming what is wrong.
Choice parse_choice(const std::string& text);
// The same list in the canonical order ("hypocentre,slip,stress"), or "none".
std::string choice_text(const Choice& c);

// The hypocentre rule: fractions of the length (along strike from its start) and of the width
// (down dip from the upper edge).
inline constexpr double hypocentre_low = 0.2;
inline constexpr double hypocentre_high = 0.8;
struct FaultFractions {
  double along_strike = 0;  // 0.2 ... 0.8 of the length
  double down_dip = 0;      // 0.2 ... 0.8 of the width
};
FaultFractions draw_hypocentre(const random::CounterRandom& g, std::uint32_t realization);

// The von Karman model of the slip: correlation lengths along strike and down dip (m) and the
// Hurst exponent.
struct VonKarman {
  double ax = 0, az = 0, hurst = 0;
};
inline constexpr double mai_beroza_hurst = 0.71;
VonKarman mai_beroza_2002(double mw);
// C(r) above, r the distance scaled by the correlation lengths; C(0) = 1.
double von_karman_correlation(double r, double hurst);

// The lower-triangular Cholesky factor (row-major, n x n, n = nl nw) of the correlation matrix
// of the sub-fault centres of an nl x nw grid (index along strike fastest) with spacings dx
// along strike and dz down dip (m). Throws std::runtime_error if the matrix is not positive
// definite in floating point.
std::vector<double> correlation_factor(const VonKarman& model, int nl, int nw, double dx,
                                       double dz);
// A draw of the field: the factor times n standard normals of (realization, slip, 0 ... n-1).
std::vector<double> correlated_field(std::span<const double> factor, int n,
                                     const random::CounterRandom& g, std::uint32_t realization);

// Slip variation of coefficient of variation `cov` (log-normal) about the mean pattern `mean`:
// mean_i * exp(s g_i - s^2 / 2), s^2 = ln(1 + cov^2), scaled so that the sum in index order
// equals that of `mean`. Zero slips stay zero.
inline constexpr double slip_cov = 0.85;
std::vector<double> varied_slip(std::span<const double> mean, std::span<const double> field,
                                double cov);

// The stress-drop factor of a realization: exp(sigma_ln z), z the normal (realization,
// stress, 0).
inline constexpr double default_stress_sigma_ln = 0.52;
double stress_factor(const random::CounterRandom& g, std::uint32_t realization, double sigma_ln);

// Statistics of the slips of the sub-faults with slip (those with 0 are off): mean, largest and
// coefficient of variation (population standard deviation over the mean).
struct SlipStatistics {
  double mean = 0, max = 0, cov = 0;
};
SlipStatistics slip_statistics(std::span<const double> slip);

}  // namespace duvore::variation
