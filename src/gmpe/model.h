// Empirical ground-motion models: what they are given and what they predict, and the interface
// every model implements, so that a comparison can run over any list of models.
//
// Medians are in SI units: m/s^2 for PGA and pseudo-spectral acceleration, m/s for PGV. Standard
// deviations are of the natural logarithm.
#pragma once

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gmpe/geometry.h"

namespace duvore::gmpe {

// Style of faulting, as the models classify it.
enum class Mechanism { unspecified, strike_slip, normal, reverse };

// From a rake (degrees, any turn): reverse for 30 < rake < 150, normal for -150 < rake < -30,
// strike-slip otherwise (the ranges of Boore et al., 2014, and the NGA-West2 models).
Mechanism mechanism_of_rake(double rake_deg);

// The mean rake (degrees, -180 ... 180] of a fault whose sub-faults have these rakes (rad) and
// slips (m): the direction of the sum of the slip vectors (all sub-faults have the same area, so
// slip weights them by moment). Sub-faults without slip do not count. NaN when nothing slips or
// the slip vectors cancel.
double mean_rake(std::span<const double> rake_rad, std::span<const double> slip);

const char* mechanism_name(Mechanism m);

// The earthquake as the models see it.
struct Earthquake {
  double mw = 0;  // moment magnitude of the whole fault
  Mechanism mechanism = Mechanism::unspecified;
  double dip = 90;   // degrees
  double ztor = 0;   // depth to the top of the rupture (km)
  double width = 0;  // down-dip width (km)
  double depth = 0;  // depth of the centre of the rupture (km)
};

// Standard gravity (m/s^2), CGPM 1901: the models' medians in g, the tables' and exchange files'
// accelerations in g.
inline constexpr double standard_gravity = 9.80665;

// The reference rock of the models' sites where nothing else gives a Vs30: 760 m/s, the
// B/C boundary of the NEHRP classes, the reference of Boore et al. (2014).
inline constexpr double reference_vs30 = 760;  // m/s

struct Site {
  Distances distances;           // km
  double vs30 = reference_vs30;  // m/s
};

enum class Quantity { pga, pgv, psa };

struct Measure {
  Quantity quantity = Quantity::pga;
  double period = 0;  // s, for psa
};

// Which horizontal motion a model predicts.
enum class Component {
  rotd50,             // median over rotation angles (Boore, 2010)
  larger_horizontal,  // the larger peak of the two recorded horizontal components
};

const char* component_name(Component c);

struct Prediction {
  double median = 0;  // m/s^2 or m/s
  double sigma = 0;   // total standard deviation of ln
  // Its parts where the model gives them, sigma^2 = tau^2 + phi^2: between events (tau) and
  // within an event (phi); NaN for a model that gives the total alone.
  double tau = std::numeric_limits<double>::quiet_NaN();
  double phi = std::numeric_limits<double>::quiet_NaN();
};

class GroundMotionModel {
 public:
  GroundMotionModel() = default;
  GroundMotionModel(const GroundMotionModel&) = delete;
  GroundMotionModel& operator=(const GroundMotionModel&) = delete;
  virtual ~GroundMotionModel() = default;

  virtual std::string name() const = 0;       // short, for table columns ("BSSA14")
  virtual std::string reference() const = 0;  // the paper
  virtual Component component() const = 0;
  virtual bool supports(const Measure& measure) const = 0;
  // Throws std::invalid_argument for a measure the model does not support.
  virtual Prediction predict(const Earthquake& eq, const Site& site,
                             const Measure& measure) const = 0;
};

// The models of the comparison: Boore et al. (2014), global attenuation, and Si & Midorikawa
// (1999) for crustal events.
std::vector<std::unique_ptr<const GroundMotionModel>> comparison_models();

}  // namespace duvore::gmpe
