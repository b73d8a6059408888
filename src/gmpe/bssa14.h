// Boore, D. M., J. P. Stewart, E. Seyhan and G. M. Atkinson (2014). NGA-West2 equations for
// predicting PGA, PGV, and 5% damped PSA for shallow crustal earthquakes. Earthquake Spectra
// 30(3), 1057-1085.
//
// RotD50 of PGA, PGV and 5 %-damped PSA from 0.01 to 10 s, for moment magnitude, the Joyner-Boore
// distance, Vs30 (with the model's linear and nonlinear site terms) and the style of faulting;
// no basin term (the depth to 1 km/s is taken as the model's average for the Vs30, dz1 = 0).
// Between tabulated periods the logarithms of the median and the standard deviation are
// interpolated linearly in the logarithm of the period, as the authors' own programs do.
// Ranges of the data: M 3 to 8.5 (normal faults to 7), Rjb up to 400 km, Vs30 150 to 1500 m/s;
// values outside them are extrapolations.
#pragma once

#include <span>

#include "gmpe/model.h"

namespace duvore::gmpe {

class Bssa14 final : public GroundMotionModel {
 public:
  // The regional anelastic attenuation: global (California and Taiwan, the default), China and
  // Turkey, or Italy and Japan.
  enum class Region { global, china_turkey, italy_japan };

  explicit Bssa14(Region region = Region::global) : region_(region) {}

  std::string name() const override { return "BSSA14"; }
  std::string reference() const override;
  Component component() const override { return Component::rotd50; }
  // PGA, PGV and PSA for periods 0.01 ... 10 s.
  bool supports(const Measure& measure) const override;
  Prediction predict(const Earthquake& eq, const Site& site, const Measure& measure) const override;

  // The periods of the coefficient table (s), increasing.
  static std::span<const double> periods();

 private:
  Region region_;
};

}  // namespace duvore::gmpe
