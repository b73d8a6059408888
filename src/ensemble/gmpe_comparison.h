// The comparison of an ensemble with the empirical ground-motion models (--gmpe), as duvore-wave
// makes it for one run: per site, measure and model, the geometric mean over the realizations
// of the simulated value in the model's component against the model's median, and the bias over
// the sites and the realizations.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ensemble/kappa_fit.h"
#include "ensemble/measures.h"
#include "ensemble/sigma_split.h"
#include "ensemble/sites.h"
#include "wave/comparison.h"

namespace duvore::ensemble {

class GmpeComparison {
 public:
  // `vs30` (m/s) for sites without their own (wave::choose_vs30).
  GmpeComparison(const wave::GmpeScenario& scenario, const std::vector<Site>& sites, double vs30,
                 const Measurer& measurer);

  // The values of one site in each realization, in realization order, in the order of
  // site_values (SI). Sites come in increasing order.
  void add_site(std::size_t site, std::span<const double* const> realizations);

  struct Row {
    std::size_t site = 0;
    double vs30 = 0;
    // simulated: the geometric mean over the realizations (NaN when a value is not positive);
    // residual: ln(simulated / median).
    wave::ComparisonRow row;
    double mean_residual = 0;  // mean over the realizations of ln(value / median)
  };
  const std::vector<Row>& rows() const { return rows_; }
  const wave::Models& models() const { return models_; }
  // The residuals split into between- and within-realization parts.
  const SigmaSplit& sigma_split() const { return sigma_; }
  // --fit-kappa (the measurer's kappa grid): the fit, against the first model of RotD50 that
  // predicts PSA (its index), over the sites given so far.
  const std::optional<KappaFit>& kappa_fit() const { return kappa_fit_; }
  std::size_t kappa_model() const { return kappa_model_; }

  // gmpe-residuals.csv: comment lines, then one row per site, measure and model.
  std::string residual_csv(const std::vector<std::string>& header,
                           const wave::UnitScale& scale) const;

  // gmpe-bias.png: the mean residual over the sites and the realizations per model and
  // measure, with the model's mean sigma and the band of ratios 0.69 to 1.44.
  // With --fit-kappa, the bias after the kappa0 found is drawn over it.
  void plot_bias(const std::string& path, const std::string& title, const std::string& notes) const;

  // The values in the components of the models: a site's measures from its table columns.
  static wave::PointMeasures point_measures(const double* values,
                                            const std::vector<double>& periods);

 private:
  void add_to_kappa_fit(const Site& s, double vs30, std::span<const double* const> realizations);
  wave::GmpeScenario scenario_;
  const std::vector<Site>* sites_;
  double vs30_;
  std::vector<double> periods_;
  wave::Models models_;
  std::vector<Row> rows_;
  SigmaSplit sigma_;
  std::size_t table_columns_;
  std::optional<KappaFit> kappa_fit_;
  std::size_t kappa_model_ = 0;
};

}  // namespace duvore::ensemble
