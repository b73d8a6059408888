#include "gmpe/model.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "gmpe/bssa14.h"
#include "gmpe/si_midorikawa_1999.h"

namespace duvore::gmpe {

Mechanism mechanism_of_rake(double rake_deg) {
  double r = std::fmod(rake_deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  if (r > 30 && r < 150) return Mechanism::reverse;
  if (r < -30 && r > -150) return Mechanism::normal;
  return Mechanism::strike_slip;
}

double mean_rake(std::span<const double> rake_rad, std::span<const double> slip) {
  double c = 0, s = 0;
  for (std::size_t k = 0; k < rake_rad.size() && k < slip.size(); ++k) {
    if (slip[k] == 0) continue;
    c += slip[k] * std::cos(rake_rad[k]);
    s += slip[k] * std::sin(rake_rad[k]);
  }
  // Slip vectors that cancel to round-off leave no direction.
  double total = 0;
  for (std::size_t k = 0; k < rake_rad.size() && k < slip.size(); ++k) total += std::abs(slip[k]);
  if (!(std::hypot(c, s) > 1e-12 * total)) return std::numeric_limits<double>::quiet_NaN();
  return std::atan2(s, c) * 180 / std::numbers::pi;
}

const char* mechanism_name(Mechanism m) {
  switch (m) {
    case Mechanism::strike_slip:
      return "strike-slip";
    case Mechanism::normal:
      return "normal";
    case Mechanism::reverse:
      return "reverse";
    case Mechanism::unspecified:
      break;
  }
  return "unspecified";
}

const char* component_name(Component c) {
  return c == Component::rotd50 ? "RotD50" : "larger horizontal";
}

std::vector<std::unique_ptr<const GroundMotionModel>> comparison_models() {
  std::vector<std::unique_ptr<const GroundMotionModel>> models;
  models.push_back(std::make_unique<Bssa14>());
  models.push_back(std::make_unique<SiMidorikawa1999>());
  return models;
}

}  // namespace duvore::gmpe
