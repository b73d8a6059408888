// Every quantity derived from the records, each in one place. Where two printed results form
// the same quantity in two orders of operations, they are two named functions, so that each
// keeps the digits it prints.
#pragma once

#include "model/model.h"

namespace duvore {

// Rigidity dens * vs^2 (g/cm^3 times (m/s)^2); with the factor 1e10 of the moments below it
// gives dyne/cm^2 for lengths in m.
double rigidity(const Strc& strc);

// Seismic moment M0 = 1e10 * rigidity * slip * length * width (dyne-cm), slip, length and width
// in m, multiplied in that order: the whole fault's moment from its average slip.
double fault_moment(double rigidity, double slip, double length, double width);

// The moment of one small event of sub-fault is (0-based): its slip divided by ND first, as the
// listing's sub-fault section and the input checks form it.
double element_moment(const Model& m, int is);

// The same moment with the division by ND after the area, as the source-spectra check file
// forms it.
double element_moment_of_check_file(const Model& m, int is);

// Slip times area over ND (m^3) of sub-fault is: the small event's moment without the
// rigidity, which the Green's function's own rigidity cancels in the synthesis.
double element_potency(const Model& m, int is);

// Moment magnitude Mw of a moment in dyne-cm (Hanks and Kanamori, 1979).
double moment_magnitude(double sm0);
// JMA magnitude Mj of a moment in dyne-cm (Takemura, 1990).
double jma_magnitude(double sm0);
// Corner frequency (Hz) of an element event: fc = 4.9e6 * vs[km/s] * (sdrop / ssm0)^(1/3),
// stress drop in bar, moment in dyne-cm, vs in m/s (Brune's relation in the usual units).
double corner_frequency(double sdrop, double ssm0, double vs);

// The vector from a point to the centre of sub-fault is (m) and its length, as the synthesis
// and the checks of the observation points form them.
struct Separation {
  double rx = 0, ry = 0, rz = 0;
  double rr = 0;
};
Separation separation(const Flt& flt, int is, const Point& p);

// Distance (m) from the hypocentre to a point.
double hypocentral_distance(const Hypo& h, const Point& p);

// The whole fault as the closing summary and the check file describe it, from the sub-fault
// table: average slip, moment, the radius of a circle of the fault's area, the stress drop of
// that circular crack (Eshelby, 1957: 7 M0 / (16 r^3)) and its corner frequency; for a single
// sub-fault its own corner frequency and the stress drop that gives it.
struct WholeFault {
  double fdavg = 0;   // average slip over all sub-faults (m)
  double sm0l = 0;    // seismic moment (dyne-cm)
  double rl = 0;      // radius of the circle of the fault's area (km)
  double sdropl = 0;  // stress drop (bar)
  double fcl = 0;     // corner frequency (Hz)
};
WholeFault whole_fault(const Model& m);

}  // namespace duvore
