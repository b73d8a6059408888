/*
 * Computes the full-space response at one frequency to a double-couple sub-fault seen along a ray
 * of length rr and unit direction rd. Attenuation turns the velocities complex, and the radial
 * functions of distance are built from them. Unit moment-tensor responses are formed from those
 * functions and contracted with the fault's double couple. Homogeneous P and S terms come from the
 * same responses, and the theoretical and homogeneous radiation are blended by frequency.
 * full_space_green runs these steps in that order, with GreenSetup holding the per-run fault
 * trigonometry and scalings.
 */
#include "green/green.h"

#include <cassert>
#include <cmath>

#include "green/qpqs.h"
#include "model/constants.h"

namespace duvore {

// Directly above or below the source there is no azimuth; X is taken so that the average
// radiation stays finite.
void horizontal_azimuth(const Vec3& rd, double& xns, double& yns) {
  // The horizontal direction comes from the negated ray vector and is normalised to unit length.
  const double xn = -rd[0];
  const double yn = -rd[1];
  const double xy2 = std::sqrt(xn * xn + yn * yn);
  if (xy2 == 0) {
    xns = 1;
    yns = 0;
    return;
  }
  xns = xn / xy2;
  yns = yn / xy2;
}

// Strike and dip trigonometry is fixed per run, so each double couple needs only the rake's; fph
// and fsh are the square roots of 4/15 and 2/5.
GreenSetup::GreenSetup(const Model& m)
    : strc(m.strc),
      ncf(m.iflt.ncf),
      ftr1(m.radiation.ftr1),
      ftr2(m.radiation.ftr2),
      pai(constants::pi),
      cst(std::cos(m.flt.strike)),
      sst(std::sin(m.flt.strike)),
      cdp(std::cos(m.flt.dip)),
      sdp(std::sin(m.flt.dip)),
      fph(std::sqrt(0.26666666666666666)),
      fsh(std::sqrt(0.4)) {}

ComplexMedium complex_medium(const Strc& strc, double freq) {
  const QualityFactors q = qpqs(strc, freq);
  ComplexMedium medium;
  // Elastic is decided on the 1 Hz values: qpqs returns 0 for them, which must not be divided.
  medium.vpc = strc.qp == 0 ? cplx(strc.vp, 0) : cplx(strc.vp, -0.5 * strc.vp / q.qpe);
  medium.vsc = strc.qs == 0 ? cplx(strc.vs, 0) : cplx(strc.vs, -0.5 * strc.vs / q.qse);
  // The complex rigidity is density times vsc squared.
  medium.sm = (strc.dens * medium.vsc) * medium.vsc;
  return medium;
}

RadialFunctions radial_functions(int ncf, const ComplexMedium& medium, double om, double rr) {
  assert(ncf >= 0 && ncf <= 3);
  assert(rr > 0);
  const cplx cpx(0, 1);
  // With the velocities' negative imaginary parts, ss and pp have negative real parts, so exp(ss
  // rr) decays with distance.
  const cplx ss = (cpx * om) / medium.vsc;
  const cplx pp = (cpx * om) / medium.vpc;
  const cplx sr = ss * rr;
  const cplx pr = pp * rr;
  const cplx ps2 = (pp * pp) / (ss * ss);
  const cplx esr = std::exp(sr) / rr;
  const cplx epr = std::exp(pr) / rr;

  RadialFunctions f;
  // ncf 0 keeps every near-field power of 1/(ss rr) and 1/(pp rr); the other values set kai to
  // zero.
  if (ncf == 0) {
    const cplx sr2 = sr * sr;
    const cplx sr3 = sr * sr2;
    const cplx pr2 = pr * pr;
    const cplx pr3 = pr * pr2;
    f.kai = esr * (1.0 - 3.0 / sr + 3.0 / sr2) - ps2 * epr * (1.0 - 3.0 / pr + 3.0 / pr2);
    f.kair = ss * esr * (1.0 - 4.0 / sr + 9.0 / sr2 - 9.0 / sr3) -
             pp * ps2 * epr * (1.0 - 4.0 / pr + 9.0 / pr2 - 9.0 / pr3);
    // The P part of dA/dr has no far-field term: A carries only S at large distance.
    f.fair = ss * esr * (1.0 - 2.0 / sr + 3.0 / sr2 - 3.0 / sr3) -
             pp * ps2 * epr * (-1.0 / pr + 3.0 / pr2 - 3.0 / pr3);
    return f;
  }
  f.kai = 0;
  // Case 1 keeps S and P, case 2 only S and the default only P; the assertion confines ncf to 3
  // there.
  switch (ncf) {
    case 1:
      f.kair = esr * ss - ps2 * epr * pp;
      f.fair = esr * ss;
      break;
    case 2:
      f.kair = esr * ss;
      f.fair = esr * ss;
      break;
    default:
      f.kair = -ps2 * epr * pp;
      f.fair = 0;
      break;
  }
  return f;
}

UnitResponses unit_responses(const RadialFunctions& radial, const ComplexMedium& medium, double pai,
                             double rr, const Vec3& rd) {
  // Dividing by 4 pi sm here is what lets the moment's rigidity cancel later.
  const cplx divisor = 4.0 * pai * medium.sm;
  UnitResponses r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double dij = i == j ? 1 : 0;
      for (int k = 0; k < 3; ++k) {
        const double dki = k == i ? 1 : 0;
        const double dkj = k == j ? 1 : 0;
        const double rdijk = rd[i] * rd[j] * rd[k];
        // kai carries its own 1/rr, unlike fair and kair.
        const cplx ukij = radial.fair * rd[j] * dki - radial.kair * rdijk -
                          radial.kai * (rd[k] * dij + rd[i] * dkj - 2 * rdijk) / rr;
        r.u[k][i][j] = ukij / divisor;
      }
    }
  }
  return r;
}

Tensor3 couple(const Vec3& e, const Vec3& n) {
  Tensor3 en;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) en[i][j] = e[i] * n[j] + e[j] * n[i];
  return en;
}

Tensor3 transverse_couple(const Vec3& rd, double xns, double yns) {
  // The horizontal vector (yns, -xns, 0) is perpendicular to the azimuth and is coupled with the
  // reversed ray.
  return couple({yns, -xns, 0}, {-rd[0], -rd[1], -rd[2]});
}

Tensor3 double_couple(double cst, double sst, double cdp, double sdp, double crk, double srk) {
  // n is the fault normal and e the slip vector; strike 0, dip 90 and rake 0 give n = (0, 1, 0)
  // and e = (1, 0, 0).
  const Vec3 n = {-sdp * sst, sdp * cst, -cdp};
  const Vec3 e = {srk * cdp * sst + crk * cst, crk * sst - srk * cdp * cst, -srk * sdp};
  return couple(e, n);
}

Response contract(const Tensor3& en, const UnitResponses& responses) {
  Response g{0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      g.gx += en[i][j] * responses.u[0][j][i];
      g.gy += en[i][j] * responses.u[1][j][i];
      g.gz += en[i][j] * responses.u[2][j][i];
    }
  }
  return g;
}

Response homogeneous_p(int ncf, const UnitResponses& responses, const Vec3& rd, double fph) {
  Response hp{0, 0, 0};
  // ncf 2 has no P waves, so the P term stays zero.
  if (ncf == 2) return hp;
  // The trace of the unit responses is the isotropic source.
  for (int i = 0; i < 3; ++i) {
    hp.gx += responses.u[0][i][i];
    hp.gy += responses.u[1][i][i];
    hp.gz += responses.u[2][i][i];
  }
  double xns, yns;
  horizontal_azimuth(rd, xns, yns);
  const cplx grhp = xns * hp.gx + yns * hp.gy;
  // The horizontal radial part is split equally between x and y through 1/sqrt(2).
  hp.gx = (fph * grhp) / std::sqrt(2.0);
  hp.gy = hp.gx;
  hp.gz = fph * hp.gz;
  return hp;
}

Response homogeneous_s(int ncf, const UnitResponses& responses, const Vec3& rd, double fsh) {
  Response hs{0, 0, 0};
  // ncf 3 has no S waves.
  if (ncf == 3) return hs;
  double xns, yns;
  horizontal_azimuth(rd, xns, yns);
  const Response sh = contract(transverse_couple(rd, xns, yns), responses);
  // The response is projected onto the transverse direction (-yns, xns); z stays zero.
  const cplx gthsh = -yns * sh.gx + xns * sh.gy;
  hs.gx = (fsh * gthsh) / std::sqrt(2.0);
  hs.gy = hs.gx;
  return hs;
}

Response blend(const Response& theoretical, const Response& hp, const Response& hs, double freq,
               double ftr1, double ftr2) {
  // If ftr1 equals ftr2, every frequency takes one of the two end branches, so the division never
  // sees zero.
  if (freq < ftr1) return theoretical;
  if (freq < ftr2) {
    // With ftr1 = 1, ftr2 = 3 and freq = 2, dfreq is 0.5, halfway between the two.
    const double dfreq = (freq - ftr1) / (ftr2 - ftr1);
    return {theoretical.gx + (hp.gx + hs.gx - theoretical.gx) * dfreq,
            theoretical.gy + (hp.gy + hs.gy - theoretical.gy) * dfreq,
            theoretical.gz + (hp.gz + hs.gz - theoretical.gz) * dfreq};
  }
  return {hp.gx + hs.gx, hp.gy + hs.gy, hp.gz + hs.gz};
}

Response full_space_green(const GreenSetup& setup, const ComplexMedium& medium, double om,
                          double freq, double rr, const Vec3& rd, double crk, double srk) {
  const RadialFunctions radial = radial_functions(setup.ncf, medium, om, rr);
  const UnitResponses responses = unit_responses(radial, medium, setup.pai, rr, rd);
  const Tensor3 en = double_couple(setup.cst, setup.sst, setup.cdp, setup.sdp, crk, srk);
  const Response theoretical = contract(en, responses);
  const Response hp = homogeneous_p(setup.ncf, responses, rd, setup.fph);
  const Response hs = homogeneous_s(setup.ncf, responses, rd, setup.fsh);
  return blend(theoretical, hp, hs, freq, setup.ftr1, setup.ftr2);
}

Response full_space_green(const GreenSetup& setup, double om, double freq, double rr,
                          const Vec3& rd, double crk, double srk) {
  // This form recomputes the medium on each call; the other lets callers reuse one medium for all
  // pairs at a frequency.
  return full_space_green(setup, complex_medium(setup.strc, freq), om, freq, rr, rd, crk, srk);
}

}  // namespace duvore
