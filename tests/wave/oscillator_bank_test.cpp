// The bank of oscillators advanced side by side against one oscillator at a time.
#include "wave/oscillator_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "wave/response.h"
#include "wave/rotd.h"

namespace duvore::wave {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every period's {w^2 RotD50, w^2 RotD100} equals, to the bit, RotD of the two responses of
// Oscillator::displacement (as measure_point forms it): the standard periods (a group not
// filled), periods out of order with repeats, an undamped case, a short record shorter than
// the tails, and each instruction set the processor runs.
TEST(OscillatorBank, EqualsOneOscillatorAtATimeToTheBit) {
  std::mt19937_64 rng(3);
  std::normal_distribution<double> normal;
  struct Row {
    const char* name;
    std::vector<double> periods;
    double damping;
    std::size_t n;
  };
  const Row rows[] = {{"standard periods", standard_periods(), 0.05, 3000},
                      {"out of order, repeated", {2.0, 0.05, 0.7, 0.05, 10.0, 0.013}, 0.02, 2000},
                      {"undamped", {0.1, 0.3, 1.0, 3.0}, 0.0, 1000},
                      {"short record", {0.5, 5.0}, 0.05, 10}};
  const char* before = std::getenv("DUVORE_ISA");
  const std::string saved = before != nullptr ? before : "";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double dt = 0.01;
    std::vector<double> ax(row.n), ay(row.n);
    for (std::size_t j = 0; j < row.n; ++j) {
      const double e = std::exp(-0.5 * std::pow((j * dt - 8) / 3, 2));
      ax[j] = e * normal(rng);
      ay[j] = e * normal(rng) + (j % 17 == 0 ? 0.0 : 0.3 * ax[j]);
    }
    std::vector<RotD> want;
    std::vector<double> ux, uy;
    for (double t : row.periods) {
      const Oscillator o(dt, t, row.damping);
      o.displacement(ax, ux);
      o.displacement(ay, uy);
      const RotD d = rotd(ux, uy);
      const double w2 = o.omega() * o.omega();
      want.push_back({w2 * d.rotd50, w2 * d.rotd100});
    }
    // Each build the processor runs (the bank chooses its build when it is made).
    for (const char* isa : {"", "avx2", "baseline"}) {
      ::setenv("DUVORE_ISA", isa, 1);
      const OscillatorBank bank(dt, row.periods, row.damping);
      OscillatorWorkspace ws;
      std::vector<RotD> got;
      bank.psa_rotd(ax, ay, ws, got);
      bank.psa_rotd(ax, ay, ws, got);  // a used workspace
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t p = 0; p < want.size(); ++p) {
        EXPECT_TRUE(same_bits(got[p].rotd50, want[p].rotd50)) << p;
        EXPECT_TRUE(same_bits(got[p].rotd100, want[p].rotd100)) << p;
      }
    }
  }
  if (before != nullptr)
    ::setenv("DUVORE_ISA", saved.c_str(), 1);
  else
    ::unsetenv("DUVORE_ISA");
}

}  // namespace
}  // namespace duvore::wave
