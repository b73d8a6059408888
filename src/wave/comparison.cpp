#include "wave/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/constants.h"
#include "wave/report.h"

namespace duvore::wave {

GmpeScenario gmpe_scenario(const Scenario& s) {
  const Model& m = s.model;
  GmpeScenario g;
  g.plane = {s.fault.xflt, s.fault.yflt,    s.fault.zflt,  m.flt.strike,
             m.flt.dip,    s.fault.slength, s.fault.dwidth};
  g.rake = gmpe::mean_rake(m.flt.rake, m.flt.slip);
  g.earthquake.mw = m.smjmw.smw;
  g.earthquake.mechanism =
      std::isnan(g.rake) ? gmpe::Mechanism::unspecified : gmpe::mechanism_of_rake(g.rake);
  g.earthquake.dip = constants::degrees(m.flt.dip);
  g.earthquake.ztor = gmpe::top_depth(g.plane);
  g.earthquake.width = s.fault.dwidth / 1000;
  g.earthquake.depth = gmpe::centre_depth(g.plane);
  for (const Point& p : observation_points(m)) g.points.push_back({p.x, p.y, p.z});
  g.lowest_fmax = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < m.flt.slip.size(); ++k)
    if (m.flt.slip[k] != 0) g.lowest_fmax = std::min(g.lowest_fmax, m.flt.fmax[k]);
  return g;
}

std::vector<gmpe::Measure> compared_measures(const std::vector<double>& periods) {
  std::vector<gmpe::Measure> m = {{gmpe::Quantity::pga, 0}, {gmpe::Quantity::pgv, 0}};
  for (double t : periods) m.push_back({gmpe::Quantity::psa, t});
  return m;
}

double simulated_value(const PointMeasures& p, const gmpe::Measure& m, gmpe::Component c) {
  const bool rotd = c == gmpe::Component::rotd50;
  switch (m.quantity) {
    case gmpe::Quantity::pga:
      return rotd ? p.pga_rotd.rotd50 : std::max(p.pga[0], p.pga[1]);
    case gmpe::Quantity::pgv:
      return rotd ? p.pgv_rotd.rotd50 : std::max(p.pgv[0], p.pgv[1]);
    case gmpe::Quantity::psa:
      break;
  }
  const auto k = static_cast<std::size_t>(std::find(p.periods.begin(), p.periods.end(), m.period) -
                                          p.periods.begin());
  if (k == p.periods.size()) return std::numeric_limits<double>::quiet_NaN();
  return rotd ? p.psa_rotd[k].rotd50 : std::max(p.psa[0][k], p.psa[1][k]);
}

std::vector<ComparisonRow> compare(const GmpeScenario& s, double vs30,
                                   const std::vector<PointMeasures>& measures,
                                   const Models& models) {
  std::vector<ComparisonRow> rows;
  for (std::size_t i = 0; i < measures.size() && i < s.points.size(); ++i) {
    gmpe::Site site;
    site.distances = gmpe::distances(s.plane, s.points[i]);
    site.vs30 = vs30;
    for (const gmpe::Measure& m : compared_measures(measures[i].periods))
      for (std::size_t j = 0; j < models.size(); ++j) {
        const gmpe::GroundMotionModel& model = *models[j];
        if (!model.supports(m)) continue;
        ComparisonRow r;
        r.point = static_cast<int>(i) + 1;
        r.distances = site.distances;
        r.measure = m;
        r.model = j;
        r.simulated = simulated_value(measures[i], m, model.component());
        r.prediction = model.predict(s.earthquake, site, m);
        r.residual = std::log(r.simulated / r.prediction.median);
        rows.push_back(r);
      }
  }
  return rows;
}

Bias mean_bias(const std::vector<ComparisonRow>& rows, std::size_t model,
               const gmpe::Measure& measure) {
  Bias b;
  for (const ComparisonRow& r : rows) {
    if (r.model != model || r.measure.quantity != measure.quantity ||
        r.measure.period != measure.period || !std::isfinite(r.residual))
      continue;
    b.mean += r.residual;
    b.sigma += r.prediction.sigma;
    ++b.count;
  }
  if (b.count > 0) {
    b.mean /= b.count;
    b.sigma /= b.count;
  }
  return b;
}

const char* quantity_name(gmpe::Quantity q) {
  switch (q) {
    case gmpe::Quantity::pga:
      return "PGA";
    case gmpe::Quantity::pgv:
      return "PGV";
    case gmpe::Quantity::psa:
      break;
  }
  return "PSA";
}

const char* const comparison_columns =
    "Rrup(km),Rjb(km),Rx(km),Ry0(km),measure,period(s),unit,model,component,"
    "simulated,median,sigma(ln),residual(ln)";

void append_comparison_fields(std::string& out, const ComparisonRow& r, const Models& models,
                              const UnitScale& scale) {
  const bool velocity = r.measure.quantity == gmpe::Quantity::pgv;
  const double f = velocity ? scale.vel : scale.acc;
  append_number(out, r.distances.rrup);
  for (double d : {r.distances.rjb, r.distances.rx, r.distances.ry0}) {
    out += ',';
    append_number(out, d);
  }
  out.append(",").append(quantity_name(r.measure.quantity)).append(",");
  if (r.measure.quantity == gmpe::Quantity::psa) append_number(out, r.measure.period);
  out.append(",").append(velocity ? scale.vel_name : scale.acc_name);
  out.append(",").append(models[r.model]->name());
  out.append(",").append(gmpe::component_name(models[r.model]->component())).append(",");
  append_number(out, r.simulated * f);
  out += ',';
  append_number(out, r.prediction.median * f);
  out += ',';
  append_number(out, r.prediction.sigma);
  out += ',';
  append_number(out, r.residual);
}

void append_comparison_csv(std::string& out, const std::vector<std::string>& header,
                           const std::vector<ComparisonRow>& rows, const Models& models,
                           const UnitScale& scale) {
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
  out.append("point,").append(comparison_columns).append("\n");
  for (const ComparisonRow& r : rows) {
    out.append(std::to_string(r.point)).append(",");
    append_comparison_fields(out, r, models, scale);
    out += '\n';
  }
}

namespace {

// The value at fraction p of the sorted values, linear between them at position 1 + (n - 1) p
// (as the ensemble's statistics).
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double at = static_cast<double>(sorted.size() - 1) * p;
  const auto i = static_cast<std::size_t>(at);
  if (i + 1 >= sorted.size()) return sorted.back();
  return sorted[i] + (at - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

std::size_t distance_bin(double rrup) {
  std::size_t b = 0;
  while (b + 1 < bias_distance_bins && rrup >= bias_distance_edges[b + 1]) ++b;
  return b;
}

}  // namespace

std::vector<BiasCurve> bias_curves(const std::vector<ComparisonRow>& rows, const Models& models,
                                   const std::vector<double>& periods) {
  std::vector<BiasCurve> curves;
  const std::vector<gmpe::Measure> all = compared_measures(periods);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t j = 0; j < models.size(); ++j) {
    BiasCurve c;
    c.model = models[j]->name();
    bool counted = false;
    for (const gmpe::Measure& m : all) {
      if (!models[j]->supports(m)) continue;
      const Bias b = mean_bias(rows, j, m);
      if (b.count == 0) continue;
      // The points' residuals, and their sums per distance bin.
      std::vector<double> residuals;
      std::array<double, bias_distance_bins> bin_sum{};
      std::array<int, bias_distance_bins> bin_count{};
      for (const ComparisonRow& r : rows)
        if (r.model == j && r.measure.quantity == m.quantity && r.measure.period == m.period &&
            std::isfinite(r.residual)) {
          residuals.push_back(r.residual);
          const std::size_t bin = distance_bin(r.distances.rrup);
          bin_sum[bin] += r.residual;
          ++bin_count[bin];
        }
      std::sort(residuals.begin(), residuals.end());
      const double lo = percentile(residuals, 0.16), hi = percentile(residuals, 0.84);
      if (!counted) c.bin_points = bin_count, counted = true;
      if (m.quantity == gmpe::Quantity::pga) {
        c.has_pga = true, c.pga_mean = b.mean, c.pga_sigma = b.sigma;
        c.pga_p16 = lo, c.pga_p84 = hi;
      } else if (m.quantity == gmpe::Quantity::pgv) {
        c.has_pgv = true, c.pgv_mean = b.mean, c.pgv_sigma = b.sigma;
        c.pgv_p16 = lo, c.pgv_p84 = hi;
      } else {
        c.periods.push_back(m.period);
        c.mean.push_back(b.mean);
        c.sigma.push_back(b.sigma);
        c.p16.push_back(lo);
        c.p84.push_back(hi);
        for (std::size_t bin = 0; bin < bias_distance_bins; ++bin)
          c.by_distance[bin].push_back(bin_count[bin] > 0 ? bin_sum[bin] / bin_count[bin] : nan);
      }
    }
    curves.push_back(c);
  }
  return curves;
}

// Footwall points on the perpendicular to the strike through the middle of the top edge's
// trace, at the surface, from 0.1 to 300 km: the sites of the distance plot's model curves.
std::vector<gmpe::Point> distance_profile(const gmpe::FaultPlane& f) {
  const double cs = std::cos(f.strike), ss = std::sin(f.strike);
  const double span = f.width * std::cos(f.dip);
  // The middle of the top edge's trace, and the horizontal up-dip direction (the footwall).
  const double x0 = f.x + 0.5 * f.length * cs + span * ss,
               y0 = f.y + 0.5 * f.length * ss - span * cs;
  std::vector<gmpe::Point> points;
  for (int i = 0; i <= 70; ++i) {
    const double r = 100 * std::pow(10.0, i / 20.0);  // m
    points.push_back({x0 + r * ss, y0 - r * cs, 0});
  }
  return points;
}

std::vector<DistanceCurve> distance_curves(const GmpeScenario& gs, double vs30,
                                           const gmpe::Measure& m, const Models& models,
                                           double factor) {
  std::vector<gmpe::Distances> profile;
  for (const gmpe::Point& p : distance_profile(gs.plane))
    profile.push_back(gmpe::distances(gs.plane, p));
  std::sort(profile.begin(), profile.end(),
            [](const gmpe::Distances& a, const gmpe::Distances& b) { return a.rrup < b.rrup; });
  std::vector<DistanceCurve> curves;
  for (std::size_t j = 0; j < models.size(); ++j) {
    const gmpe::GroundMotionModel& model = *models[j];
    if (!model.supports(m)) continue;
    DistanceCurve c;
    c.model = model.name();
    c.colour = j;
    for (const gmpe::Distances& dist : profile) {
      gmpe::Site site;
      site.distances = dist;
      site.vs30 = vs30;
      const gmpe::Prediction pr = model.predict(gs.earthquake, site, m);
      c.rrup.push_back(dist.rrup);
      c.median.push_back(pr.median * factor);
      c.sigma.push_back(pr.sigma);
    }
    curves.push_back(c);
  }
  return curves;
}

}  // namespace duvore::wave
