// Every quantity derived from the records, each in one place. Where two printed results form
// the same quantity in two orders of operations, they are two named functions, so that each
// keeps the digits it prints.
#pragma once

#include "model/model.h"
#include "model/tables.h"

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

// A point closer than this (m) to the centre of a sub-fault is at that centre, for which the
// point source has no defined response. The listing prints the centres to 0.1 m, so a centre
// copied from it lies up to 0.05 m off in each coordinate, 0.087 m in all three; the centres'
// own arithmetic (products and sums of coordinates below 1e7 m) is off by less than 1e-8 m. The
// tolerance is 0.1 m, or a ten-thousandth of the smaller side of a sub-fault where that is
// larger (0.375 m for sub-faults of 3.75 km): far inside the sub-fault, where the point source
// stands for the whole of it.
double centre_tolerance(const Flt& flt);
// Whether point p is at the centre of sub-fault is: its separation, as the synthesis forms it,
// is within centre_tolerance.
bool at_subfault_centre(const Flt& flt, int is, const Point& p);

// The least peak acceleration (m/s^2) of the motion that point iob of the spectra describe:
// the largest over the three components of the root mean square of the record of period
// T = 2 pi / dom whose Fourier coefficients they are (m/s, at k dom for k = iom1 ... nom, nom
// the Nyquist index). By Parseval's theorem the mean square of a real record a(t) =
// (1/T) sum A_k e^(i k dom t) over its period is (1/T^2) times the sum of |A_k|^2 over the
// positive and negative frequencies, each but the Nyquist one counted twice; no record's peak
// is below its root mean square. Infinite or NaN only where a spectrum is.
double least_peak_acceleration(const Freq& freq, const Spectra& a, int iob);
// More than any earthquake produces (m/s^2, about 1,000 g): the largest acceleration recorded is
// about 4 g (40.2 m/s^2, three components combined, station IWTH25 in the Iwate-Miyagi Nairiku
// earthquake of 2008; Aoi et al., 2008, Science 322, 727-730), and the strength of rock keeps
// what the ground can carry far below this. Motion beyond it comes from a point source seen
// from within its own sub-fault or from input many orders of magnitude off.
inline constexpr double beyond_any_earthquake = 1e4;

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
