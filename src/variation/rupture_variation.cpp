#include "variation/rupture_variation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace duvore::variation {

Choice parse_choice(const std::string& text) {
  if (text == "all") return {true, true, true};
  Choice c;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    bool* flag = name == "hypocentre" ? &c.hypocentre
                 : name == "slip"     ? &c.slip
                 : name == "stress"   ? &c.stress
                                      : nullptr;
    if (flag == nullptr)
      throw std::invalid_argument(
          "expected all or a comma-separated choice of hypocentre, slip, "
          "stress, found \"" +
          name + "\"");
    if (*flag) throw std::invalid_argument("\"" + name + "\" is named twice");
    *flag = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return c;
}

std::string choice_text(const Choice& c) {
  std::string s;
  for (const auto& [on, name] :
       {std::pair{c.hypocentre, "hypocentre"}, {c.slip, "slip"}, {c.stress, "stress"}})
    if (on) {
      if (!s.empty()) s += ',';
      s += name;
    }
  return s.empty() ? "none" : s;
}

FaultFractions draw_hypocentre(const random::CounterRandom& g, std::uint32_t realization) {
  constexpr double span = hypocentre_high - hypocentre_low;
  return {hypocentre_low + span * g.uniform(realization, random::Purpose::hypocentre, 0),
          hypocentre_low + span * g.uniform(realization, random::Purpose::hypocentre, 1)};
}

VonKarman mai_beroza_2002(double mw) {
  return {1000 * std::pow(10.0, 0.5 * mw - 2.5), 1000 * std::pow(10.0, 0.3333 * mw - 1.5),
          mai_beroza_hurst};
}

double von_karman_correlation(double r, double hurst) {
  if (r == 0) return 1;
  return std::pow(r, hurst) * std::cyl_bessel_k(hurst, r) /
         (std::pow(2.0, hurst - 1) * std::tgamma(hurst));
}

std::vector<double> correlation_factor(const VonKarman& model, int nl, int nw, double dx,
                                       double dz) {
  const int n = nl * nw;
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> a(un * un, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      // Sub-fault i is at column i % nl (along strike) and row i / nl (down dip).
      const int columns = i % nl - j % nl;
      const int rows = i / nl - j / nl;
      const double sx = columns * dx / model.ax;
      const double sz = rows * dz / model.az;
      a[static_cast<std::size_t>(i) * un + static_cast<std::size_t>(j)] =
          von_karman_correlation(std::sqrt(sx * sx + sz * sz), model.hurst);
    }
  // Cholesky-Banachiewicz, row by row, sums in index order.
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = a[i * un + j];
      for (std::size_t k = 0; k < j; ++k) sum -= a[i * un + k] * a[j * un + k];
      if (i == j) {
        if (!(sum > 0))
          throw std::runtime_error(
              "the correlation matrix of the slip field is not positive "
              "definite");
        a[i * un + i] = std::sqrt(sum);
      } else {
        a[i * un + j] = sum / a[j * un + j];
      }
    }
  return a;
}

std::vector<double> correlated_field(std::span<const double> factor, int n,
                                     const random::CounterRandom& g, std::uint32_t realization) {
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> z(un);
  for (std::size_t k = 0; k < un; ++k) z[k] = g.normal(realization, random::Purpose::slip, k);
  std::vector<double> field(un, 0.0);
  for (std::size_t i = 0; i < un; ++i) {
    double sum = 0;
    for (std::size_t k = 0; k <= i; ++k) sum += factor[i * un + k] * z[k];
    field[i] = sum;
  }
  return field;
}

std::vector<double> varied_slip(std::span<const double> mean, std::span<const double> field,
                                double cov) {
  const double s2 = std::log1p(cov * cov);
  const double s = std::sqrt(s2);
  std::vector<double> slip(mean.size());
  double mean_sum = 0, varied_sum = 0;
  for (std::size_t i = 0; i < mean.size(); ++i) {
    slip[i] = mean[i] == 0 ? 0.0 : mean[i] * std::exp(s * field[i] - s2 / 2);
    mean_sum = mean_sum + mean[i];
    varied_sum = varied_sum + slip[i];
  }
  if (varied_sum != 0) {
    const double scale = mean_sum / varied_sum;
    for (double& v : slip) v *= scale;
  }
  return slip;
}

double stress_factor(const random::CounterRandom& g, std::uint32_t realization, double sigma_ln) {
  return std::exp(sigma_ln * g.normal(realization, random::Purpose::stress, 0));
}

SlipStatistics slip_statistics(std::span<const double> slip) {
  SlipStatistics st;
  double sum = 0;
  int n = 0;
  for (double v : slip)
    if (v != 0) {
      sum += v;
      st.max = n == 0 ? v : std::max(st.max, v);
      ++n;
    }
  if (n == 0) return st;
  st.mean = sum / n;
  double ss = 0;
  for (double v : slip)
    if (v != 0) ss += (v - st.mean) * (v - st.mean);
  st.cov = std::sqrt(ss / n) / st.mean;
  return st;
}

}  // namespace duvore::variation
