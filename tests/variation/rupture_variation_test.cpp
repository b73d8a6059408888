#include "variation/rupture_variation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <stdexcept>

namespace duvore::variation {
namespace {

TEST(RuptureVariation, ParsesTheChoiceOfWhatVaries) {
  EXPECT_EQ(parse_choice("all"), (Choice{true, true, true}));
  EXPECT_EQ(parse_choice("slip"), (Choice{false, true, false}));
  EXPECT_EQ(parse_choice("stress,hypocentre"), (Choice{true, false, true}));
  EXPECT_EQ(choice_text(parse_choice("stress,hypocentre")), "hypocentre,stress");
  EXPECT_EQ(choice_text(Choice{}), "none");
  for (const char* bad : {"", "al", "slip,", ",slip", "slip,slip", "hypocenter", "all,slip"})
    EXPECT_THROW(parse_choice(bad), std::invalid_argument) << bad;
}

// 4,000 hypocentres with fixed keys: every one within 20 to 80 % of the length and the width;
// they cover the range: each tenth of it holds 400 expected (binomial sd 19), and both ends are
// reached within 1 % of the range (the chance that none of 4,000 uniform draws falls there is
// (1 - 1/60)^4000, below 1e-29).
TEST(RuptureVariation, HypocentresStayWithinTheirBoundsAndCoverThem) {
  const random::CounterRandom g(42);
  const int n = 4000;
  int strike_bins[10] = {}, dip_bins[10] = {};
  double lo[2] = {1, 1}, hi[2] = {0, 0};
  for (int r = 0; r < n; ++r) {
    const FaultFractions f = draw_hypocentre(g, static_cast<std::uint32_t>(r));
    for (const auto& [v, bins, i] :
         {std::tuple{f.along_strike, strike_bins, 0}, std::tuple{f.down_dip, dip_bins, 1}}) {
      ASSERT_GE(v, hypocentre_low);
      ASSERT_LE(v, hypocentre_high);
      lo[i] = std::min(lo[i], v);
      hi[i] = std::max(hi[i], v);
      ++bins[std::min(9, static_cast<int>((v - hypocentre_low) / 0.06))];
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_LT(lo[i], 0.206);
    EXPECT_GT(hi[i], 0.794);
  }
  for (int b = 0; b < 10; ++b) {
    EXPECT_NEAR(strike_bins[b], 400, 5 * 19);
    EXPECT_NEAR(dip_bins[b], 400, 5 * 19);
  }
}

// Mai and Beroza's (2002) relations at Mw 7: a_x = 10^1 km, a_z = 10^0.8331 km; and their von
// Karman correlation with H = 1/2 is the exponential exp(-r), an independent closed form.
TEST(RuptureVariation, CorrelationModelIsMaiAndBeroza) {
  const VonKarman m = mai_beroza_2002(7.0);
  EXPECT_NEAR(m.ax, 10000.0, 1e-9);
  EXPECT_NEAR(m.az, 6809.0, 1.0);
  EXPECT_EQ(m.hurst, 0.71);
  for (double r : {0.0, 0.01, 0.3, 1.0, 2.5, 6.0})
    EXPECT_NEAR(von_karman_correlation(r, 0.5), std::exp(-r), 1e-12) << r;
  EXPECT_NEAR(von_karman_correlation(1e-9, 0.71), 1.0, 1e-5);
}

// The field's spectrum follows the target along strike and down dip: the periodogram of a line
// of sub-faults (a row of 16 along strike, a column of 8 down dip), averaged over the lines of
// 4,000 fields, against its expectation from the von Karman covariance,
// E|X(k)|^2 = sum_j sum_l C(x_j - x_l) exp(-i k (x_j - x_l)), which includes the leakage of a
// finite line. A periodogram ordinate of one Gaussian line has a relative standard deviation of
// at most sqrt(2) (chi-square with one degree of freedom at k = 0 and at Nyquist, two
// elsewhere); counting only the 4,000 fields as independent (lines of one field are
// correlated), the relative standard error is at most sqrt(2 / 4000) = 2.2 %, and the bound is
// five of them. The anisotropy shows: along strike the correlation length is 10 km, down dip
// 6.8 km.
TEST(RuptureVariation, SlipFieldSpectrumFollowsTheTarget) {
  const int nl = 16, nw = 8, fields = 4000;
  const double dx = 2000, dz = 1500;
  const VonKarman model = mai_beroza_2002(7.0);
  const std::vector<double> factor = correlation_factor(model, nl, nw, dx, dz);
  const random::CounterRandom g(20021102);
  struct Direction {
    int length, lines;  // sub-faults per line, lines per field
    std::size_t step, line_step;
    double spacing, correlation_length;
    std::vector<double> estimate;
  };
  Direction directions[] = {{nl, nw, 1, nl, dx, model.ax, {}}, {nw, nl, nl, 1, dz, model.az, {}}};
  for (Direction& d : directions)
    d.estimate.assign(static_cast<std::size_t>(d.length / 2 + 1), 0.0);
  for (int f = 0; f < fields; ++f) {
    const std::vector<double> field =
        correlated_field(factor, nl * nw, g, static_cast<std::uint32_t>(f));
    for (Direction& d : directions)
      for (int line = 0; line < d.lines; ++line)
        for (int k = 0; k <= d.length / 2; ++k) {
          std::complex<double> x = 0;
          for (int j = 0; j < d.length; ++j)
            x += field[static_cast<std::size_t>(line) * d.line_step +
                       static_cast<std::size_t>(j) * d.step] *
                 std::polar(1.0, -2 * M_PI * k * j / d.length);
          d.estimate[static_cast<std::size_t>(k)] += std::norm(x) / (fields * d.lines);
        }
  }
  for (const Direction& d : directions)
    for (int k = 0; k <= d.length / 2; ++k) {
      double expected = 0;
      for (int j = 0; j < d.length; ++j)
        for (int l = 0; l < d.length; ++l)
          expected += von_karman_correlation(std::abs(j - l) * d.spacing / d.correlation_length,
                                             model.hurst) *
                      std::cos(2 * M_PI * k * (j - l) / d.length);
      EXPECT_NEAR(d.estimate[static_cast<std::size_t>(k)] / expected, 1.0,
                  5 * std::sqrt(2.0 / fields))
          << "line of " << d.length << ", wavenumber index " << k;
    }
}

// The varied slips keep the sum of the mean pattern (so the moment) to rounding, stay positive
// and leave zero slips at zero.
TEST(RuptureVariation, SlipKeepsTheMomentAndTheSubFaultsThatAreOff) {
  const int nl = 7, nw = 5;
  const std::vector<double> factor = correlation_factor(mai_beroza_2002(6.6), nl, nw, 3000, 2500);
  std::vector<double> mean(static_cast<std::size_t>(nl) * nw);
  for (std::size_t i = 0; i < mean.size(); ++i) mean[i] = i % 6 == 4 ? 0.0 : 0.5 + 0.1 * (i % 5);
  const double total = std::accumulate(mean.begin(), mean.end(), 0.0);
  const random::CounterRandom g(7);
  for (std::uint32_t r = 0; r < 200; ++r) {
    const std::vector<double> slip =
        varied_slip(mean, correlated_field(factor, nl * nw, g, r), slip_cov);
    EXPECT_NEAR(std::accumulate(slip.begin(), slip.end(), 0.0) / total, 1.0, 1e-14);
    for (std::size_t i = 0; i < mean.size(); ++i) {
      if (mean[i] == 0)
        EXPECT_EQ(slip[i], 0.0);
      else
        EXPECT_GT(slip[i], 0.0);
    }
  }
  const SlipStatistics st = slip_statistics(std::vector<double>{0, 1, 3});
  EXPECT_DOUBLE_EQ(st.mean, 2.0);
  EXPECT_DOUBLE_EQ(st.max, 3.0);
  EXPECT_DOUBLE_EQ(st.cov, 0.5);
}

// The stress factor is log-normal with the sigma asked for: over 20,000 realizations the
// standard error of the mean of ln is 0.52 / 141 = 0.0037 and that of the sd 0.0026; five of
// each.
TEST(RuptureVariation, StressFactorIsLogNormal) {
  const random::CounterRandom g(99);
  const int n = 20000;
  double sum = 0, sum2 = 0;
  for (int r = 0; r < n; ++r) {
    const double l = std::log(stress_factor(g, static_cast<std::uint32_t>(r), 0.52));
    sum += l;
    sum2 += l * l;
  }
  const double mean = sum / n;
  EXPECT_NEAR(mean, 0.0, 5 * 0.52 / std::sqrt(n));
  EXPECT_NEAR(std::sqrt(sum2 / n - mean * mean), 0.52, 5 * 0.52 / std::sqrt(2.0 * n));
  EXPECT_EQ(stress_factor(g, 5, 0.0), 1.0);
}

}  // namespace
}  // namespace duvore::variation
