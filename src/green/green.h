// The Green's function of a homogeneous, attenuating full space for one angular frequency,
// one sub-fault and one observation point: the displacement spectrum of a double couple of unit
// moment acting as an impulse in time, blended from the double couple of the fault's
// orientation (low frequencies) into average radiation coefficients (high frequencies).
//
// Conventions: a travel time T enters as exp(+i omega T); direction cosines point from the
// observation point to the sub-fault centre; lengths in m, velocities in m/s, density in g/cm^3
// (the density only scales the result by 1/dens, and the synthesis multiplies it back).
//
// This is the straightforward form, each step a function of its own, in the order and with the
// floating-point operations of its derivation. It is the reference that any faster form of the
// synthesis must reproduce.
#pragma once

#include <array>

#include "model/complex.h"
#include "model/model.h"

namespace duvore {

using Vec3 = std::array<double, 3>;
using Tensor3 = std::array<Vec3, 3>;                  // t[i][j], i and j = x, y, z
using CTensor3 = std::array<std::array<cplx, 3>, 3>;  // t[i][j]

// What a call of the synthesis fixes once: the medium, the choices and the trigonometry of the
// fault plane.
struct GreenSetup {
  explicit GreenSetup(const Model& m);
  Strc strc;
  int ncf = 0;
  double ftr1 = 0, ftr2 = 0;
  double pai = 0;           // pi
  double cst = 0, sst = 0;  // cos and sin of the strike
  double cdp = 0, sdp = 0;  // cos and sin of the dip
  double fph = 0, fsh = 0;  // average radiation coefficients of P and S
};

// The medium at one frequency.
struct ComplexMedium {
  cplx vpc, vsc;  // attenuating P and S velocities (m/s)
  cplx sm;        // complex rigidity dens * vsc^2
};

// Complex velocities vp (1 - i/(2 Qp(f))) and vs (1 - i/(2 Qs(f))), the usual first-order
// constant-Q model (e.g. Aki & Richards 2002, sec. 5.5), with Q(f) from qpqs; a wave type whose
// Q at 1 Hz is 0 is elastic (real velocity). freq in Hz, > 0.
ComplexMedium complex_medium(const Strc& strc, double freq);

// Radial functions of the point-force Green's tensor 4 pi sm G(k,i) = A delta(k,i) +
// B g(k) g(i): kai = -B, kair = -dB/dr, fair = dA/dr (Stokes' solution in the frequency
// domain). ncf 0 keeps every term; 1 only the far-field P and S terms, 2 only S, 3 only P.
// om in rad/s (> 0), rr in m (> 0), ncf in 0..3.
struct RadialFunctions {
  cplx kai, kair, fair;
};
RadialFunctions radial_functions(int ncf, const ComplexMedium& medium, double om, double rr);

// u[k][i][j]: component k of the displacement due to the unit moment-tensor component (i, j),
// that is the derivative of G(k, i) with respect to the source coordinate j. rd are the
// direction cosines from the observation point to the source, rr the distance (m).
struct UnitResponses {
  std::array<CTensor3, 3> u;
};
UnitResponses unit_responses(const RadialFunctions& radial, const ComplexMedium& medium, double pai,
                             double rr, const Vec3& rd);

// The moment tensor e n + n e of a unit double couple with slip vector e (rake measured in the
// fault plane from the strike direction toward the dip vector) and fault normal n.
Tensor3 double_couple(double cst, double sst, double cdp, double sdp, double crk, double srk);

struct Response {
  cplx gx, gy, gz;
};

// The full contraction sum over i, j of en(i,j) u[k](j,i), for a symmetric en.
Response contract(const Tensor3& en, const UnitResponses& responses);

// Average P radiation: the response to an isotropic unit source, its horizontal radial part
// shared equally between x and y (each 1/sqrt 2 of it) and its vertical part kept, both scaled
// by fph. Zero for ncf = 2. On the vertical through the source the azimuth is taken along X.
Response homogeneous_p(int ncf, const UnitResponses& responses, const Vec3& rd, double fph);

// Average S radiation: the transverse part of the pure-SH double couple along the ray, shared
// equally between x and y and scaled by fsh; no vertical part. Zero for ncf = 3. On the vertical
// through the source the azimuth is taken along X.
Response homogeneous_s(int ncf, const UnitResponses& responses, const Vec3& rd, double fsh);

// The symmetric moment tensor e n + n e of a unit double couple: slip e on a plane of normal n.
Tensor3 couple(const Vec3& e, const Vec3& n);

// The double couple that radiates pure SH of unit coefficient along the ray: normal along the
// ray from the source to the point (-rd), slip along the horizontal transverse (yns, -xns, 0).
Tensor3 transverse_couple(const Vec3& rd, double xns, double yns);

// Horizontal unit vector (xns, yns) from the source toward the observation point, for rd the
// direction cosines from the point to the source; (1, 0) on the vertical through the source.
void horizontal_azimuth(const Vec3& rd, double& xns, double& yns);

// Theoretical radiation below ftr1 (Hz), average radiation (hp + hs) at and above ftr2, a linear
// blend in frequency between; f = ftr1 is still purely theoretical, ftr1 = ftr2 switches.
Response blend(const Response& theoretical, const Response& hp, const Response& hs, double freq,
               double ftr1, double ftr2);

// The Green's function for one frequency (om in rad/s, freq = om / 2 pi in Hz), a sub-fault of
// rake with cosine crk and sine srk, at distance rr (m, > 0) along rd, given the medium at that
// frequency.
Response full_space_green(const GreenSetup& setup, const ComplexMedium& medium, double om,
                          double freq, double rr, const Vec3& rd, double crk, double srk);

// The same with the medium evaluated here.
Response full_space_green(const GreenSetup& setup, double om, double freq, double rr,
                          const Vec3& rd, double crk, double srk);

}  // namespace duvore
