#include "ensemble/kappa_fit.h"

#include <cmath>

#include "ensemble/outputs.h"
#include "fmtio/printf.h"
#include "wave/response.h"
#include "wave/rotd.h"

namespace duvore::ensemble {

KappaGrid kappa_grid(const std::vector<double>& periods) {
  KappaGrid g;
  for (int i = 0; i <= 20; ++i) g.kappas.push_back(0.005 * i);
  // The periods 10^(i/5 - 2), i = 0 ... 10, of the list (its other periods are left out).
  for (double t : periods) {
    const double fifths = 5 * std::log10(t);
    if (t <= 1 + 1e-9 && std::abs(fifths - std::round(fifths)) < 1e-9) g.periods.push_back(t);
  }
  return g;
}

KappaRecords::KappaRecords(const KappaGrid& grid, int nom, double dt,
                           const wave::Corrections& corrections, double damping,
                           std::shared_ptr<const wave::RecordTransforms> transforms)
    : grid_(&grid), damping_(damping) {
  records_.reserve(grid.kappas.size());
  for (double kappa : grid.kappas) {
    wave::Corrections c = corrections;
    c.kappa = kappa;
    records_.emplace_back(nom, dt, c, transforms);
    transforms = records_.back().transforms();
  }
}

void KappaRecords::measure(const std::array<std::vector<cplx>, 3>& spectra, double* out) const {
  std::array<std::vector<double>, 2> u;
  for (const wave::RecordSynthesis& record : records_) {
    const wave::Motion m = record.motion(spectra);
    *out++ = wave::rotd(m.acc[0], m.acc[1]).rotd50;
    // As measure_point computes PSA (RotD50), so that a kappa0 equal to the run's gives the
    // tables' values to the bit.
    for (double t : grid_->periods) {
      const wave::Oscillator o(m.grid.dt, t, damping_);
      const double w2 = o.omega() * o.omega();
      for (int c = 0; c < 2; ++c) o.displacement(m.acc[c], u[c]);
      *out++ = w2 * wave::rotd(u[0], u[1]).rotd50;
    }
  }
}

void KappaFit::add_site(std::span<const double* const> grid_values,
                        std::span<const std::vector<double>> own_values,
                        std::span<const double> medians) {
  const std::size_t nm = grid_.measures(), nv = grid_.values();
  if (medians.size() != nm || own_values.size() != grid_values.size() || grid_values.empty())
    return;
  for (double m : medians)
    if (!(m > 0)) return;
  for (std::size_t r = 0; r < grid_values.size(); ++r) {
    for (std::size_t j = 0; j < nv; ++j)
      if (!(grid_values[r][j] > 0)) return;
    if (own_values[r].size() != nm) return;
    for (double v : own_values[r])
      if (!(v > 0)) return;
  }
  if (sums_.empty()) {
    sums_.assign(nv, 0.0);
    own_sums_.assign(nm, 0.0);
  }
  // Realization by realization, in the order the sites come: sums in a fixed order.
  for (std::size_t r = 0; r < grid_values.size(); ++r) {
    for (std::size_t j = 0; j < nv; ++j) sums_[j] += std::log(grid_values[r][j] / medians[j % nm]);
    for (std::size_t q = 0; q < nm; ++q) own_sums_[q] += std::log(own_values[r][q] / medians[q]);
  }
  ++sites_;
  realizations_ = grid_values.size();
}

KappaFit::Result KappaFit::result() const {
  Result r;
  r.sites = sites_;
  r.realizations = realizations_;
  if (sites_ == 0) return r;
  const std::size_t nm = grid_.measures();
  const double n = static_cast<double>(sites_) * static_cast<double>(realizations_);
  auto mean_square = [&](const std::vector<double>& bias) {
    double s = 0;
    for (double b : bias) s += b * b;
    return s / static_cast<double>(bias.size());
  };
  for (std::size_t i = 0; i < grid_.kappas.size(); ++i) {
    std::vector<double> bias(nm);
    for (std::size_t q = 0; q < nm; ++q) bias[q] = sums_[i * nm + q] / n;
    r.mean_squared.push_back(mean_square(bias));
    if (r.mean_squared.back() < r.mean_squared[r.best]) r.best = i;
    r.bias.push_back(std::move(bias));
  }
  for (double s : own_sums_) r.own_bias.push_back(s / n);
  r.own_mean_squared = mean_square(r.own_bias);
  return r;
}

namespace {

void comments(std::string& out, const std::vector<std::string>& header) {
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
}

std::string kappa_text(double k) { return fmtio::printf_string("%.3f", k); }

}  // namespace

std::string kappa_csv(const std::vector<std::string>& header, const KappaFit::Result& r,
                      const KappaGrid& grid, const std::string& model) {
  std::string out;
  comments(out, header);
  if (r.sites == 0) {
    out += "# no site has positive values of every measure in every realization: no fit\n";
    out += "measure,period(s),model,bias_before(ln),bias_after(ln)\n";
    return out;
  }
  const std::string line = fmtio::printf_string(
      "# kappa0 = %s s minimises the mean squared bias over PGA and PSA at %zu periods "
      "up to %g s, over %zu sites and %zu realizations: %.4f before (the run's records), "
      "%.4f after\n",
      kappa_text(grid.kappas[r.best]).c_str(), grid.periods.size(),
      grid.periods.empty() ? 0.0 : grid.periods.back(), r.sites, r.realizations, r.own_mean_squared,
      r.mean_squared[r.best]);
  out += line;
  out += "# bias = mean over the sites and realizations of ln(value / median), RotD50\n";
  out += "measure,period(s),model,bias_before(ln),bias_after(ln)\n";
  for (std::size_t q = 0; q < grid.measures(); ++q) {
    if (q == 0) {
      out += "PGA,";
    } else {
      out += "PSA,";
      append_number(out, grid.periods[q - 1]);
    }
    out.append(",").append(model).append(",");
    append_number(out, r.own_bias[q]);
    out += ',';
    append_number(out, r.bias[r.best][q]);
    out += '\n';
  }
  return out;
}

std::string kappa_search_csv(const std::vector<std::string>& header, const KappaFit::Result& r,
                             const KappaGrid& grid) {
  std::string out;
  comments(out, header);
  out += "kappa0(s),mean_squared_bias(ln2)\n";
  for (std::size_t i = 0; i < r.mean_squared.size(); ++i) {
    out.append(kappa_text(grid.kappas[i])).append(",");
    append_number(out, r.mean_squared[i]);
    out += '\n';
  }
  return out;
}

}  // namespace duvore::ensemble
