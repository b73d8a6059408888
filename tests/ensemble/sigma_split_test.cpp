#include "ensemble/sigma_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace duvore::ensemble {
namespace {

double sample_sd(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m += x;
  m /= static_cast<double>(v.size());
  double ss = 0;
  for (double x : v) ss += (x - m) * (x - m);
  return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

const gmpe::Measure pga{gmpe::Quantity::pga, 0};

// Residuals made of a bias, event terms and site terms alone: the split gives them back exactly
// (the within-event spread is then all site terms, phi = phi_S2S, and phi_SS = 0); a site with
// a residual that is not finite is left out, and the model's parts are averaged over the sites.
TEST(SigmaSplit, TakesABalancedDesignApartExactly) {
  const std::vector<double> events = {0.3, -0.2, 0.1, -0.2};
  const std::vector<double> sites = {0.5, -0.4, 0.1, -0.3, 0.1};
  SigmaSplit split;
  for (std::size_t s = 0; s < sites.size(); ++s) {
    std::vector<double> d;
    for (double e : events) d.push_back(-0.7 + e + sites[s]);
    split.add(0, pga, 1, d, {1.0, 0.6, 0.3 + 0.1 * static_cast<double>(s), 0.5});
  }
  split.add(0, pga, 1, std::vector<double>{0.1, NAN, 0.2, 0.3}, {1.0, 9, 9, 9});
  const std::vector<SigmaSplit::Row> rows = split.rows();
  ASSERT_EQ(rows.size(), 1u);
  const SigmaSplit::Row& r = rows[0];
  EXPECT_EQ(r.sites, 5u);
  EXPECT_EQ(r.realizations, 4u);
  EXPECT_EQ(r.model, 1u);
  EXPECT_NEAR(r.bias, -0.7, 1e-14);
  EXPECT_NEAR(r.tau, sample_sd(events), 1e-14);
  EXPECT_NEAR(r.phi_s2s, sample_sd(sites), 1e-14);
  EXPECT_NEAR(r.phi, sample_sd(sites), 1e-14);
  EXPECT_NEAR(r.phi_ss, 0, 1e-7);  // the square root of a difference rounded at 1e-16
  EXPECT_NEAR(r.sigma, std::hypot(r.tau, r.phi), 1e-15);
  EXPECT_NEAR(r.model_tau, 0.5, 1e-15);
  EXPECT_NEAR(r.model_sigma, 0.6, 1e-15);
  EXPECT_NEAR(r.model_phi, 0.5, 1e-15);
}

// Normal event terms (tau 0.3), site terms (0.4) and remainders (0.5) with a fixed seed, 50
// realizations at 400 sites. The standard error of a sample standard deviation from n values is
// about sd / sqrt(2 (n - 1)): 0.03 for tau (49 degrees of freedom), 0.014 for phi_S2S (399),
// 0.0025 for phi_SS (19,551); the bounds are three of them (phi_S2S also carries phi_SS / sqrt(R)
// of the remainders' mean: sqrt(0.4^2 + 0.5^2 / 50) = 0.406).
TEST(SigmaSplit, RecoversTheSpreadsOfNormalTerms) {
  std::mt19937_64 rng(20100501);
  std::normal_distribution<double> normal;
  const std::size_t ns = 400, nr = 50;
  std::vector<double> events(nr), sites(ns);
  for (double& e : events) e = 0.3 * normal(rng);
  for (double& s : sites) s = 0.4 * normal(rng);
  SigmaSplit split;
  std::vector<double> d(nr);
  for (std::size_t s = 0; s < ns; ++s) {
    for (std::size_t r = 0; r < nr; ++r) d[r] = 0.2 + events[r] + sites[s] + 0.5 * normal(rng);
    split.add(3, pga, 0, d, {});
  }
  const SigmaSplit::Row r = split.rows().at(0);
  EXPECT_NEAR(r.tau, 0.3, 0.09);
  EXPECT_NEAR(r.phi_s2s, 0.406, 0.042);
  EXPECT_NEAR(r.phi_ss, 0.5, 0.0075);
  EXPECT_NEAR(r.phi, std::hypot(0.406, 0.5), 0.05);
  EXPECT_NEAR(r.bias, 0.2, 3 * 0.3 / std::sqrt(50.0) + 3 * 0.4 / std::sqrt(400.0));
}

}  // namespace
}  // namespace duvore::ensemble
