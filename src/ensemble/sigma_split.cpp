#include "ensemble/sigma_split.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "wave/plot.h"
#include "wave/report.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void SigmaSplit::add(std::size_t key, const gmpe::Measure& measure, std::size_t model,
                     std::span<const double> residuals, const gmpe::Prediction& prediction) {
  if (realizations_ == 0) realizations_ = residuals.size();
  if (residuals.size() != realizations_ || residuals.empty()) return;
  for (double d : residuals)
    if (!std::isfinite(d)) return;
  if (key >= sums_.size()) sums_.resize(key + 1);
  Sums& s = sums_[key];
  if (s.sum.empty()) {
    s.measure = measure;
    s.model = model;
    s.sum.assign(realizations_, 0.0);
    s.squares.assign(realizations_, 0.0);
  }
  double mean = 0;
  for (std::size_t r = 0; r < realizations_; ++r) {
    s.sum[r] += residuals[r];
    s.squares[r] += residuals[r] * residuals[r];
    mean += residuals[r];
  }
  mean /= static_cast<double>(realizations_);
  ++s.sites;
  s.site_means += mean;
  s.site_means_squared += mean * mean;
  s.tau += prediction.tau;
  s.phi += prediction.phi;
  s.sigma += prediction.sigma;
}

std::vector<SigmaSplit::Row> SigmaSplit::rows() const {
  std::vector<Row> out;
  for (const Sums& s : sums_) {
    if (s.sites == 0) continue;
    const auto ns = static_cast<double>(s.sites);
    const auto nr = static_cast<double>(realizations_);
    Row row{};
    row.measure = s.measure;
    row.model = s.model;
    row.sites = s.sites;
    row.realizations = realizations_;
    double total = 0, within = 0;
    for (std::size_t r = 0; r < realizations_; ++r) {
      total += s.sum[r];
      within += std::max(0.0, s.squares[r] - s.sum[r] * s.sum[r] / ns);
    }
    row.bias = total / (ns * nr);
    double between = 0;
    for (std::size_t r = 0; r < realizations_; ++r) {
      const double d = s.sum[r] / ns - row.bias;
      between += d * d;
    }
    row.tau = realizations_ > 1 ? std::sqrt(between / (nr - 1)) : nan;
    row.phi = s.sites > 1 ? std::sqrt(within / (ns * nr - nr)) : nan;
    row.sigma = std::sqrt(row.tau * row.tau + row.phi * row.phi);
    const double sites_ss = std::max(0.0, s.site_means_squared - s.site_means * s.site_means / ns);
    row.phi_s2s = s.sites > 1 ? std::sqrt(sites_ss / (ns - 1)) : nan;
    row.phi_ss = s.sites > 1 && realizations_ > 1
                     ? std::sqrt(std::max(0.0, within - nr * sites_ss) / ((ns - 1) * (nr - 1)))
                     : nan;
    row.model_tau = s.tau / ns;
    row.model_phi = s.phi / ns;
    row.model_sigma = s.sigma / ns;
    out.push_back(row);
  }
  return out;
}

const char* const sigma_columns =
    "measure,period(s),model,component,sites,realizations,bias(ln),tau(ln),phi(ln),sigma(ln),"
    "phi_S2S(ln),phi_SS(ln),model_tau(ln),model_phi(ln),model_sigma(ln)";

std::string sigma_csv(const std::vector<std::string>& header,
                      const std::vector<SigmaSplit::Row>& rows, const wave::Models& models) {
  std::string out;
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
  out.append(sigma_columns).append("\n");
  for (const SigmaSplit::Row& r : rows) {
    out.append(wave::quantity_name(r.measure.quantity)).append(",");
    if (r.measure.quantity == gmpe::Quantity::psa) wave::append_number(out, r.measure.period);
    out.append(",").append(models[r.model]->name()).append(",");
    out.append(gmpe::component_name(models[r.model]->component())).append(",");
    out.append(std::to_string(r.sites)).append(",").append(std::to_string(r.realizations));
    // An empty field where the value is not defined.
    for (double v : {r.bias, r.tau, r.phi, r.sigma, r.phi_s2s, r.phi_ss, r.model_tau, r.model_phi,
                     r.model_sigma}) {
      out += ',';
      if (std::isfinite(v)) wave::append_number(out, v);
    }
    out += '\n';
  }
  return out;
}

namespace {

// One curve of the plot: a field of the rows, its colour, line style and width, and its legend.
struct Series {
  double SigmaSplit::Row::*field;
  PLINT colour, style;
  double width;
  const char* label;
};

void legend_line(double x, double y, const Series& s) {
  plcol0(s.colour);
  pllsty(s.style);
  plwidth(s.width);
  const PLFLT xs[2] = {x, x + 0.05}, ys[2] = {y, y};
  plline(2, xs, ys);
  plwidth(1);
  pllsty(1);
  plcol0(1);
  plptex(x + 0.07, y, 1, 0, 0, s.label);
}

const Series sigma_series[] = {
    {&SigmaSplit::Row::sigma, 1, 1, 2.5, "sigma, ensemble"},
    {&SigmaSplit::Row::tau, 2, 1, 2.5, "tau: between realiz."},
    {&SigmaSplit::Row::phi, 3, 1, 2.5, "phi: within a realiz."},
    {&SigmaSplit::Row::phi_ss, 4, 1, 1.5, "phi_SS: one site"},
    {&SigmaSplit::Row::model_sigma, 1, 2, 1.5, "sigma, model"},
    {&SigmaSplit::Row::model_tau, 2, 2, 1.5, "tau, model"},
    {&SigmaSplit::Row::model_phi, 3, 2, 1.5, "phi, model"},
};

// The rows of the model that splits its sigma and predicts PSA, and the plot's height.
struct PlottedRows {
  std::size_t chosen = 0;                                // the model
  std::vector<const SigmaSplit::Row*> psa;               // over period
  const SigmaSplit::Row* peaks[2] = {nullptr, nullptr};  // PGA, PGV
  double ymax = 1.0;
};

PlottedRows plotted_rows(const std::vector<SigmaSplit::Row>& rows) {
  PlottedRows p;
  for (const SigmaSplit::Row& r : rows)
    if (r.measure.quantity == gmpe::Quantity::psa && std::isfinite(r.model_tau)) {
      p.chosen = r.model;
      break;
    }
  for (const SigmaSplit::Row& r : rows) {
    if (r.model != p.chosen) continue;
    if (r.measure.quantity == gmpe::Quantity::psa)
      p.psa.push_back(&r);
    else
      p.peaks[r.measure.quantity == gmpe::Quantity::pga ? 0 : 1] = &r;
    for (double v : {r.sigma, r.model_sigma, r.phi, r.tau})
      if (std::isfinite(v)) p.ymax = std::max(p.ymax, v);
  }
  p.ymax = std::ceil(p.ymax * 1.1 * 5) / 5;
  return p;
}

// Left: PSA over period.
void draw_psa_sigma(const PlottedRows& p, const wave::Models& models) {
  plvpor(0.07, 0.60, 0.10, 0.86);
  plcol0(1);
  plwind(-2, 1, 0, p.ymax);
  plbox("bcgnstl", 0, 0, "bcgnstv", 0, 0);
  const std::string psa_title =
      "PSA (RotD50), " + (models.empty() ? std::string() : models[p.chosen]->name());
  pllab("period (s)", "standard deviation of ln", psa_title.c_str());
  for (const Series& s : sigma_series) {
    std::vector<double> x, y;
    for (const SigmaSplit::Row* r : p.psa)
      if (std::isfinite(r->*s.field)) {
        x.push_back(std::log10(r->measure.period));
        y.push_back(r->*s.field);
      }
    if (x.empty()) continue;
    plcol0(s.colour);
    pllsty(s.style);
    plwidth(s.width);
    plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1);
    pllsty(1);
  }
}

// Middle: PGA and PGV, the ensemble's as dots, the model's as dashes.
void draw_peak_sigma(const PlottedRows& p) {
  plvpor(0.65, 0.77, 0.10, 0.86);
  plcol0(1);
  plwind(0.4, 2.6, 0, p.ymax);
  plbox("bc", 0, 0, "bcgnstv", 0, 0);
  pllab("", "", "PGA and PGV");
  plmtex("b", 1.5, 0.273, 0.5, "PGA");
  plmtex("b", 1.5, 0.727, 0.5, "PGV");
  for (int q = 0; q < 2; ++q) {
    if (p.peaks[q] == nullptr) continue;
    for (const Series& s : sigma_series) {
      const double v = p.peaks[q]->*s.field;
      if (!std::isfinite(v)) continue;
      plcol0(s.colour);
      PLFLT x = 1 + q, y = v;
      if (s.style == 1) {
        plssym(0, s.width > 2 ? 1.4 : 0.9);
        plpoin(1, &x, &y, 17);
      } else {
        pllsty(2);
        const PLFLT xs[2] = {x - 0.25, x + 0.25}, ys[2] = {y, y};
        plline(2, xs, ys);
        pllsty(1);
      }
    }
  }
}

// The legend, outside the data.
void draw_sigma_legend() {
  plvpor(0.79, 0.99, 0.10, 0.86);
  plwind(0, 1, 0, 1);
  plcol0(1);
  plschr(0, 0.55);
  const std::size_t n = std::size(sigma_series);
  for (std::size_t i = 0; i < n; ++i)
    legend_line(0.02, 0.95 - 0.05 * static_cast<double>(i), sigma_series[i]);
  plcol0(5);
  const double below = 0.95 - 0.05 * static_cast<double>(n);
  plptex(0.02, below, 1, 0, 0, "PGA, PGV: dots the ensemble,");
  plptex(0.02, below - 0.035, 1, 0, 0, "dashes the model");
  plschr(0, 0.62);
}

}  // namespace

void plot_sigma(const std::string& path, const std::vector<SigmaSplit::Row>& rows,
                const wave::Models& models, const std::string& title, const std::string& notes) {
  fmtio::OutputFile file(path);
  wave::Page page(sigma_plot_width, sigma_plot_height);
  wave::page_heading(title, notes);
  const PlottedRows p = plotted_rows(rows);
  draw_psa_sigma(p, models);
  draw_peak_sigma(p);
  draw_sigma_legend();
  page.finish(file);
}

}  // namespace duvore::ensemble
