// The shipped generic site tables and the kappa decay.
#include "wave/site_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/temp_folder.h"
#include "wave/corrections.h"
#include "wave/wave_error.h"

namespace duvore::wave {
namespace {

struct Published {
  const char* name;
  double vs30;
  std::vector<double> frequency, factor;
};

// The tables as published: Boore (2016), generic rock of Vs30 = 760 m/s; Boore and Joyner
// (1997), generic rock (620 m/s), up to 61.2 Hz. Typed here from the sources the data files cite,
// so that a damaged data file or a fault in building it into the program shows.
const Published published[] = {
    {"generic-rock-760",
     760,
     {0.010, 0.015,  0.021,  0.031,  0.045,  0.065,  0.095, 0.138, 0.200,
      0.291, 0.423,  0.615,  0.894,  1.301,  1.892,  2.751, 4.000, 5.817,
      8.459, 12.301, 17.889, 26.014, 37.830, 55.012, 80.000},
     {1.00, 1.01, 1.02, 1.02, 1.04, 1.06, 1.09, 1.13, 1.18, 1.25, 1.32, 1.41, 1.51,
      1.64, 1.80, 1.99, 2.18, 2.38, 2.56, 2.75, 2.95, 3.17, 3.42, 3.68, 3.96}},
    {"bj97-generic-rock",
     620,
     {0.01, 0.09, 0.16, 0.51, 0.84, 1.25, 2.26, 3.17, 6.05, 16.60, 61.20},
     {1.00, 1.10, 1.18, 1.42, 1.58, 1.74, 2.06, 2.25, 2.58, 3.13, 4.00}},
};

TEST(SiteTables, ShippedTablesHoldThePublishedValues) {
  ASSERT_EQ(builtin_site_tables().size(), std::size(published));
  for (const Published& p : published) {
    SCOPED_TRACE(p.name);
    std::optional<double> vs30;
    const SiteTable t = site_table(p.name, vs30);
    EXPECT_EQ(vs30, p.vs30);
    ASSERT_EQ(t.rows(), p.frequency.size());
    for (std::size_t i = 0; i < p.frequency.size(); ++i)
      EXPECT_NEAR(t.factor(p.frequency[i]), p.factor[i], 1e-12) << p.frequency[i];
    // Held beyond the ends.
    EXPECT_EQ(t.factor(0.001), p.factor.front());
    EXPECT_EQ(t.factor(200), p.factor.back());
    EXPECT_NE(std::string(find_builtin_site_table(p.name)->file).find("data/site/"),
              std::string::npos);
  }
}

// Any other --site value is a file; it sets no Vs30.
TEST(SiteTables, OtherNamesAreFiles) {
  duvore::testing::TempFolder folder;
  const std::string path = (folder / "amp.csv").string();
  duvore::testing::write_file(folder / "amp.csv", "1,2\n4,8\n");
  std::optional<double> vs30;
  EXPECT_EQ(site_table(path, vs30).factor(2), 4.0);
  EXPECT_FALSE(vs30.has_value());
  EXPECT_EQ(find_builtin_site_table("generic-rock"), nullptr);
  EXPECT_THROW(site_table((folder / "generic-rock").string(), vs30), WaveError);
}

// exp(-pi kappa f): at 10 Hz with kappa 0.04 s, exp(-0.4 pi); none at 0 Hz or kappa 0; it
// multiplies with the other corrections.
TEST(Kappa, DecaysExponentiallyWithFrequency) {
  EXPECT_NEAR(kappa_gain(10, 0.04), std::exp(-0.4 * std::numbers::pi), 1e-15);
  EXPECT_EQ(kappa_gain(0, 0.04), 1.0);
  EXPECT_EQ(kappa_gain(25, 0), 1.0);
  Corrections c;
  c.free_surface = true;
  c.kappa = 0.02;
  EXPECT_NEAR(correction_gain(c, 5), 2 * std::exp(-0.1 * std::numbers::pi), 1e-15);
}

}  // namespace
}  // namespace duvore::wave
