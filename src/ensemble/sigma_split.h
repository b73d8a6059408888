// The spread of an ensemble's residuals against the ground-motion models, split as the models
// split their standard deviation (--gmpe: gmpe-sigma.csv, gmpe-sigma.png).
//
// The residual of site s in realization r, d_sr = ln(value / model median), is taken apart as in
// the mixed-effects form of the models (Al Atik, Abrahamson, Bommer, Scherbaum, Cotton and
// Kuehn, 2010, The variability of ground-motion prediction models and its components,
// Seismological Research Letters 81(5), 794-801):
//   d_sr = c + dB_r + dW_sr,  dW_sr = dS2S_s + dWS_sr,
// with c the bias, dB_r the between-event term of realization r (each realization is one
// event), dW_sr the within-event residual, dS2S_s the site term (the ensemble's sites are the
// same in every realization) and dWS_sr what remains. Every site has every realization, so the
// design is balanced and the terms are taken as plain means. (The random-effects estimate of
// Abrahamson and Youngs, 1992, shrinks the mean residual of an event of n records by
// n tau^2 / (n tau^2 + phi^2): 0.9 for 100 sites at tau = 0.3 phi, 0.99 for 1,000; the plain
// mean assumes nothing about tau, which is what is being measured.)
//   c      = mean of d over sites and realizations,
//   eta_r  = mean over the sites of d_sr (= c + dB_r),
//   tau    = sample standard deviation of eta_r over the realizations (divisor R - 1),
//   phi    = sqrt(sum (d_sr - eta_r)^2 / (N - R)),  N = sites x realizations,
//   sigma  = sqrt(tau^2 + phi^2),
//   m_s    = mean over the realizations of d_sr; phi_S2S the sample standard deviation of m_s
//            over the sites (divisor S - 1),
//   phi_SS = sqrt((sum (d_sr - eta_r)^2 - R sum (m_s - c)^2) / ((S - 1)(R - 1))), the spread of a
//            site over the realizations once the event terms are taken out: what statistics.csv
//            shows per site.
// A site with a value of 0 (no finite residual) in some realization is left out of its measure.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "gmpe/model.h"
#include "wave/comparison.h"

namespace duvore::ensemble {

class SigmaSplit {
 public:
  // One site's residuals of one measure and model, one per realization in realization order
  // (as many at every call), and the model's prediction there. `key` numbers the measure and model
  // (the same key for the same pair at every site); sites come in a fixed order, so the sums do
  // too.
  void add(std::size_t key, const gmpe::Measure& measure, std::size_t model,
           std::span<const double> residuals, const gmpe::Prediction& prediction);

  struct Row {
    gmpe::Measure measure;
    std::size_t model = 0;
    std::size_t sites = 0, realizations = 0;
    // NaN where the counts do not allow it (tau for one realization, phi_S2S for one site).
    double bias, tau, phi, sigma, phi_s2s, phi_ss;
    // The model's, averaged over the sites (NaN for a model that gives the total alone).
    double model_tau, model_phi, model_sigma;
  };
  // One row per key that has sites, in key order.
  std::vector<Row> rows() const;

 private:
  struct Sums {
    gmpe::Measure measure;
    std::size_t model = 0;
    std::vector<double> sum, squares;  // per realization, over the sites
    std::size_t sites = 0;
    double site_means = 0, site_means_squared = 0;  // of m_s
    double tau = 0, phi = 0, sigma = 0;             // the model's
  };
  std::size_t realizations_ = 0;
  std::vector<Sums> sums_;
};

// gmpe-sigma.csv: the header's comment lines, then one row per measure and model.
extern const char* const sigma_columns;
std::string sigma_csv(const std::vector<std::string>& header,
                      const std::vector<SigmaSplit::Row>& rows, const wave::Models& models);

inline constexpr int sigma_plot_width = 1300, sigma_plot_height = 800;

// gmpe-sigma.png: the ensemble's tau, phi, sigma and phi_SS against period (PSA) and for PGA and
// PGV, beside the first model's that splits its sigma (dashed). Throws wave::WriteError.
void plot_sigma(const std::string& path, const std::vector<SigmaSplit::Row>& rows,
                const wave::Models& models, const std::string& title, const std::string& notes);

}  // namespace duvore::ensemble
