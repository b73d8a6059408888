#include "ensemble/gmpe_comparison.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ensemble/statistics.h"
#include "fmtio/failure.h"
#include "fmtio/printf.h"
#include "wave/report.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

GmpeComparison::GmpeComparison(const wave::GmpeScenario& scenario, const std::vector<Site>& sites,
                               double vs30, const Measurer& measurer)
    : scenario_(scenario),
      sites_(&sites),
      vs30_(vs30),
      periods_(measurer.periods()),
      models_(gmpe::comparison_models()),
      table_columns_(measurer.column_list().size()) {
  if (!measurer.kappa_grid()) return;
  for (std::size_t j = 0; j < models_.size(); ++j)
    if (models_[j]->component() == gmpe::Component::rotd50 &&
        models_[j]->supports({gmpe::Quantity::psa, 1.0})) {
      kappa_model_ = j;
      kappa_fit_.emplace(*measurer.kappa_grid());
      break;
    }
}

wave::PointMeasures GmpeComparison::point_measures(const double* values,
                                                   const std::vector<double>& periods) {
  // The columns of measure_columns: PGA, PGV, PGD each as x, y, z, RotD50, RotD100; then PSA
  // (RotD50) per period. The tables hold no PSA per component.
  wave::PointMeasures p;
  std::array<double, 3>* peaks[] = {&p.pga, &p.pgv, &p.pgd};
  wave::RotD* rotd[] = {&p.pga_rotd, &p.pgv_rotd, &p.pgd_rotd};
  for (std::size_t q = 0; q < 3; ++q) {
    const double* v = values + q * 5;
    *peaks[q] = {v[0], v[1], v[2]};
    *rotd[q] = {v[3], v[4]};
  }
  p.periods = periods;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::vector<double>& c : p.psa) c.assign(periods.size(), nan);
  for (std::size_t k = 0; k < periods.size(); ++k) p.psa_rotd.push_back({values[15 + k], nan});
  return p;
}

void GmpeComparison::add_site(std::size_t site, std::span<const double* const> realizations) {
  const Site& s = (*sites_)[site];
  wave::GmpeScenario one = scenario_;
  one.points = {{s.x, s.y, s.z}};
  const double vs30 = s.vs30.value_or(vs30_);
  // Row k of every realization is the same measure and model: compare walks them in one order.
  std::vector<std::vector<wave::ComparisonRow>> each;
  each.reserve(realizations.size());
  for (const double* v : realizations)
    each.push_back(wave::compare(one, vs30, {point_measures(v, periods_)}, models_));
  if (each.empty()) return;
  const std::size_t nr = each.size();
  std::vector<double> series(nr), residuals(nr);
  for (std::size_t k = 0; k < each.front().size(); ++k) {
    Row r;
    r.site = site;
    r.vs30 = vs30;
    r.row = each.front()[k];
    double sum = 0;
    for (std::size_t i = 0; i < nr; ++i) {
      series[i] = each[i][k].simulated;
      residuals[i] = each[i][k].residual;
      sum += each[i][k].residual;
    }
    sigma_.add(k, r.row.measure, r.row.model, residuals, r.row.prediction);
    r.mean_residual = sum / static_cast<double>(nr);
    r.row.simulated =
        summarize(series).geometric_mean.value_or(std::numeric_limits<double>::quiet_NaN());
    r.row.residual = std::log(r.row.simulated / r.row.prediction.median);
    rows_.push_back(r);
  }
  if (kappa_fit_) add_to_kappa_fit(s, vs30, realizations);
}

void GmpeComparison::add_to_kappa_fit(const Site& s, double vs30,
                                      std::span<const double* const> realizations) {
  const KappaGrid& grid = kappa_fit_->grid();
  gmpe::Site site;
  site.distances = gmpe::distances(scenario_.plane, {s.x, s.y, s.z});
  site.vs30 = vs30;
  const gmpe::GroundMotionModel& model = *models_[kappa_model_];
  // The measures of the fit and their columns in the tables: PGA-RotD50 (3), PSA at the
  // grid's periods (15 + the period's index).
  std::vector<double> medians = {
      model.predict(scenario_.earthquake, site, {gmpe::Quantity::pga, 0}).median};
  std::vector<std::size_t> own_columns = {3};
  for (double t : grid.periods) {
    medians.push_back(model.predict(scenario_.earthquake, site, {gmpe::Quantity::psa, t}).median);
    const auto k =
        static_cast<std::size_t>(std::find(periods_.begin(), periods_.end(), t) - periods_.begin());
    own_columns.push_back(15 + k);
  }
  std::vector<const double*> grid_values;
  std::vector<std::vector<double>> own;
  for (const double* v : realizations) {
    grid_values.push_back(v + table_columns_);
    own.emplace_back();
    for (std::size_t c : own_columns) own.back().push_back(v[c]);
  }
  kappa_fit_->add_site(grid_values, own, medians);
}

std::string GmpeComparison::residual_csv(const std::vector<std::string>& header,
                                         const wave::UnitScale& scale) const {
  std::string out;
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
  out.append("site_id,site,vs30(m/s),")
      .append(wave::comparison_columns)
      .append(",mean_residual(ln)\n");
  for (const Row& r : rows_) {
    out.append(std::to_string(r.site)).append(",").append((*sites_)[r.site].name).append(",");
    wave::append_number(out, r.vs30);
    out += ',';
    wave::append_comparison_fields(out, r.row, models_, scale);
    out += ',';
    wave::append_number(out, r.mean_residual);
    out += '\n';
  }
  return out;
}

void GmpeComparison::plot_bias(const std::string& path, const std::string& title,
                               const std::string& notes) const {
  // Every site has every realization, so the mean over the sites of the means over the
  // realizations is the mean over both.
  std::vector<wave::ComparisonRow> means;
  means.reserve(rows_.size());
  for (const Row& r : rows_) {
    means.push_back(r.row);
    means.back().residual = r.mean_residual;
  }
  std::optional<wave::BiasAfter> after;
  if (kappa_fit_) {
    const KappaFit::Result fit = kappa_fit_->result();
    if (fit.sites > 0) {
      const KappaGrid& grid = kappa_fit_->grid();
      after.emplace();
      after->label = fmtio::printf_string("%s after --fit-kappa (kappa0 = %.3f s)",
                                          models_[kappa_model_]->name().c_str(),
                                          grid.kappas[fit.best]);
      after->periods = grid.periods;
      after->mean.assign(fit.bias[fit.best].begin() + 1, fit.bias[fit.best].end());
      after->has_pga = true;
      after->pga = fit.bias[fit.best][0];
    }
  }
  wave::plot_gmpe_bias(path, wave::bias_curves(means, models_, periods_), title, notes,
                       after ? &*after : nullptr);
}

}  // namespace duvore::ensemble
