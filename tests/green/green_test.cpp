#include "green/green.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace duvore {
namespace {

using C3 = std::array<cplx, 3>;
const double pi = 3.14159265358979323846;
const cplx imag_unit(0, 1);

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const C3& v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); }

C3 as_vector(const Response& g) { return {g.gx, g.gy, g.gz}; }

// Which terms of the full-space solution a reference keeps.
struct Terms {
  bool near, intermediate, far_p, far_s;
};

Terms terms_of(int ncf) {
  switch (ncf) {
    case 0:
      return {true, true, true, true};
    case 1:
      return {false, false, true, true};
    case 2:
      return {false, false, false, true};
    default:
      return {false, false, true, false};
  }
}

// Displacement spectrum of a point double couple (unit slip vector e, unit normal n) whose
// moment is a unit impulse, M0(t) = delta(t), in a homogeneous full space: Aki & Richards
// (2002), eq. 4.32, taken to the frequency domain with F(w) = integral of f(t) exp(+i w t) dt:
//   M0(t - r/c)      -> exp(i w r/c)
//   dM0/dt(t - r/c)  -> -i w exp(i w r/c)
//   integral over r/alpha < tau < r/beta of tau M0(t - tau)
//                    -> [exp(i w t) (t / (i w) + 1 / w^2)] from t = r/alpha to r/beta.
// gamma is the unit vector from the source to the receiver. The radiation patterns in vector
// form, with R = 2 (gamma.e)(gamma.n) and T = (gamma.n) e + (gamma.e) n - R gamma:
//   A_N = 9 R gamma - 6 T, A_IP = 4 R gamma - 2 T, A_IS = -3 R gamma + 3 T,
//   A_FP = R gamma, A_FS = T.
// Attenuation enters by the correspondence principle: the velocities may be complex.
C3 double_couple_reference(const Vec3& e, const Vec3& n, const Vec3& gamma, double r, double w,
                           double rho, cplx alpha, cplx beta, Terms terms) {
  const double rr = 2 * dot(gamma, e) * dot(gamma, n);
  const auto antiderivative = [w](cplx t) {
    return std::exp(imag_unit * w * t) * (t / (imag_unit * w) + 1 / (w * w));
  };
  const cplx near = antiderivative(r / beta) - antiderivative(r / alpha);
  const cplx ep = std::exp(imag_unit * w * r / alpha);
  const cplx es = std::exp(imag_unit * w * r / beta);
  C3 u;
  for (int k = 0; k < 3; ++k) {
    const double t = dot(gamma, n) * e[k] + dot(gamma, e) * n[k] - rr * gamma[k];
    const double rg = rr * gamma[k];
    cplx v = 0;
    if (terms.near) v += (9 * rg - 6 * t) * near / (4 * pi * rho * std::pow(r, 4));
    if (terms.intermediate) {
      v += (4 * rg - 2 * t) * ep / (4 * pi * rho * alpha * alpha * r * r);
      v += (-3 * rg + 3 * t) * es / (4 * pi * rho * beta * beta * r * r);
    }
    if (terms.far_p) v += rg * (-imag_unit * w) * ep / (4 * pi * rho * alpha * alpha * alpha * r);
    if (terms.far_s) v += t * (-imag_unit * w) * es / (4 * pi * rho * beta * beta * beta * r);
    u[k] = v;
  }
  return u;
}

// Displacement spectrum of a unit isotropic source (explosion) of moment delta(t):
//   u = gamma / (4 pi rho alpha^2) [M0(t - r/alpha) / r^2 + dM0/dt(t - r/alpha) / (alpha r)]
// (Aki & Richards 2002, problem 4.1), in the same transform convention.
C3 explosion_reference(const Vec3& gamma, double r, double w, double rho, cplx alpha, Terms terms) {
  const cplx ep = std::exp(imag_unit * w * r / alpha);
  cplx radial = 0;
  if (terms.intermediate) radial += ep / (4 * pi * rho * alpha * alpha * r * r);
  if (terms.far_p) radial += (-imag_unit * w) * ep / (4 * pi * rho * alpha * alpha * alpha * r);
  return {radial * gamma[0], radial * gamma[1], radial * gamma[2]};
}

// The fault's slip vector and normal built from their geometric definitions: the along-strike
// vector s = (cos strike, sin strike, 0), the dip vector d = (sin strike cos dip,
// -cos strike cos dip, -sin dip) in the plane of the fault, e = cos(rake) s + sin(rake) d and
// n = s x d (the normal toward the hanging wall, as in Aki & Richards 2002, eq. 4.88).
void fault_vectors(double strike, double dip, double rake, Vec3& e, Vec3& n) {
  const Vec3 s = {std::cos(strike), std::sin(strike), 0};
  const Vec3 d = {std::sin(strike) * std::cos(dip), -std::cos(strike) * std::cos(dip),
                  -std::sin(dip)};
  for (int k = 0; k < 3; ++k) e[k] = std::cos(rake) * s[k] + std::sin(rake) * d[k];
  n = cross(s, d);
}

struct Medium {
  double dens = 2.7, vp = 6000, vs = 3464, qp = 0, qs = 0;
};

Model model_of(const Medium& md, int ncf, double strike, double dip, double ftr1, double ftr2) {
  Model m;
  m.strc.dens = md.dens;
  m.strc.vp = md.vp;
  m.strc.vs = md.vs;
  m.strc.qp = md.qp;
  m.strc.qs = md.qs;
  m.iflt.ncf = ncf;
  m.flt.strike = strike;
  m.flt.dip = dip;
  m.radiation.ftr1 = ftr1;
  m.radiation.ftr2 = ftr2;
  return m;
}

// A source-receiver geometry: receiver minus source (m), fault angles (rad), frequency (Hz).
struct Geometry {
  Vec3 offset;
  double strike, dip, rake, f;
};

const Geometry geometries[] = {
    {{3000, 4000, 1200}, 0.3, 0.9, 0.4, 0.5},          // a few wavelengths: every term matters
    {{-700, 250, -400}, 2.1, 0.5, -1.2, 0.3},          // about one S wavelength, receiver above
    {{12000, -5000, 8000}, 4.0, 1.3, 2.6, 2.0},        // far: tens of wavelengths
    {{150, 90, 60}, 1.0, 1.5707963267948966, 0, 1.0},  // vertical fault, near field dominant
};

// What the program computes for a geometry.
struct Evaluation {
  C3 g;
  Vec3 gamma;  // from the source to the receiver
  double r, w;
  Vec3 e, n;
};

Evaluation evaluate(const Model& m, const Geometry& geo) {
  Evaluation ev;
  ev.r = std::sqrt(dot(geo.offset, geo.offset));
  ev.w = 2 * pi * geo.f;
  Vec3 rd;
  for (int k = 0; k < 3; ++k) {
    ev.gamma[k] = geo.offset[k] / ev.r;
    rd[k] = -ev.gamma[k];  // the program's direction cosines point toward the source
  }
  const GreenSetup setup(m);
  ev.g = as_vector(
      full_space_green(setup, ev.w, geo.f, ev.r, rd, std::cos(geo.rake), std::sin(geo.rake)));
  fault_vectors(geo.strike, geo.dip, geo.rake, ev.e, ev.n);
  return ev;
}

void expect_close(const C3& actual, const C3& expected, double tolerance) {
  const double scale = norm(expected);
  ASSERT_GT(scale, 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(std::abs(actual[k] - expected[k]), tolerance * scale)
        << "component " << k << ": " << actual[k] << " vs " << expected[k];
}

// Rounding: the near-field brackets cancel terms up to 9/(w r/c)^3 times the result, about
// 1e3 at the smallest w r/c here (0.3); 1e3 times a few ulps is far below 1e-9.
constexpr double rounding = 1e-9;

// Below ftr1 the program gives the double couple of the fault: with the factor 1 (the two sign
// flips, direction cosines toward the source and d/dt -> -i w, cancel in every term) it is the
// textbook displacement for M0(t) = delta(t), for the complete solution and for each far-field
// choice, elastic and attenuating.
TEST(FullSpaceGreen, TheoreticalRadiationIsTheTextbookDoubleCouple) {
  for (const Medium md : {Medium{}, Medium{2.7, 6000, 3464, 80, 40}}) {
    for (int ncf = 0; ncf <= 3; ++ncf) {
      for (const Geometry& geo : geometries) {
        SCOPED_TRACE(::testing::Message() << "ncf " << ncf << ", Qs " << md.qs << ", offset "
                                          << geo.offset[0] << "," << geo.offset[1]);
        const Evaluation ev = evaluate(model_of(md, ncf, geo.strike, geo.dip, 1e9, 2e9), geo);
        // Constant Q (exponents 0): c (1 - i / 2Q), the program's attenuating velocity.
        const cplx alpha = md.qp == 0 ? cplx(md.vp) : md.vp * (1.0 - 0.5 * imag_unit / md.qp);
        const cplx beta = md.qs == 0 ? cplx(md.vs) : md.vs * (1.0 - 0.5 * imag_unit / md.qs);
        const C3 expected = double_couple_reference(ev.e, ev.n, ev.gamma, ev.r, ev.w, md.dens,
                                                    alpha, beta, terms_of(ncf));
        expect_close(ev.g, expected, rounding);
      }
    }
  }
}

// At and above ftr2 every direction gets the average radiation: P as from an isotropic unit
// source, its horizontal radial part split equally into x and y and scaled by sqrt(4/15); S from
// the double couple of the ray and the horizontal slip direction -t, which radiates pure SH
// along the ray, taken along the horizontal transverse direction t (radial turned +90 degrees
// from X toward Y), so with coefficient -1, split the same way and scaled by sqrt(2/5).
TEST(FullSpaceGreen, AverageRadiationIsIsotropicPAndRayTransverseSh) {
  const Medium md;
  const double fph = std::sqrt(4.0 / 15), fsh = std::sqrt(2.0 / 5);
  for (int ncf = 0; ncf <= 3; ++ncf) {
    for (const Geometry& geo : geometries) {
      SCOPED_TRACE(::testing::Message() << "ncf " << ncf << ", offset " << geo.offset[0]);
      const Evaluation ev = evaluate(model_of(md, ncf, geo.strike, geo.dip, 0, 0), geo);
      const Terms terms = terms_of(ncf);
      const double h = std::hypot(ev.gamma[0], ev.gamma[1]);
      const Vec3 radial = {ev.gamma[0] / h, ev.gamma[1] / h, 0};
      const Vec3 transverse = {-radial[1], radial[0], 0};  // horizontal, normal to the ray

      const C3 p = explosion_reference(ev.gamma, ev.r, ev.w, md.dens, md.vp, terms);
      const cplx p_radial = radial[0] * p[0] + radial[1] * p[1];
      const Vec3 slip = {-transverse[0], -transverse[1], 0};
      const C3 sh = double_couple_reference(slip, ev.gamma, ev.gamma, ev.r, ev.w, md.dens, md.vp,
                                            md.vs, terms);
      const cplx s_transverse = transverse[0] * sh[0] + transverse[1] * sh[1];

      const cplx horizontal = (ncf == 2 ? 0.0 : fph * p_radial / std::sqrt(2.0)) +
                              (ncf == 3 ? 0.0 : fsh * s_transverse / std::sqrt(2.0));
      const cplx vertical = ncf == 2 ? 0.0 : fph * p[2];
      expect_close(ev.g, {horizontal, horizontal, vertical}, rounding);
    }
  }
}

// The far-field terms are the leading 1/(w r) terms of the complete solution: the difference
// falls as the intermediate terms, like 1/(w r / vs) with a factor of a few (3 for A_IS).
TEST(FullSpaceGreen, FarFieldChoiceApproachesCompleteSolutionWithDistance) {
  const Medium md;
  const Vec3 direction = {0.48, 0.64, 0.6};  // a unit vector off the nodal planes
  const double f = 1.0, w = 2 * pi * f;
  for (double wavenumbers : {1e2, 1e3, 1e4}) {
    const double r = wavenumbers * md.vs / w;
    const Vec3 rd = {-direction[0], -direction[1], -direction[2]};
    const Response g0 = full_space_green(GreenSetup(model_of(md, 0, 0.3, 0.9, 1e9, 2e9)), w, f, r,
                                         rd, std::cos(0.4), std::sin(0.4));
    const Response g1 = full_space_green(GreenSetup(model_of(md, 1, 0.3, 0.9, 1e9, 2e9)), w, f, r,
                                         rd, std::cos(0.4), std::sin(0.4));
    const C3 a = as_vector(g0), b = as_vector(g1);
    const C3 diff = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    EXPECT_LT(norm(diff) / norm(a), 10 / wavenumbers) << "w r / vs = " << wavenumbers;
  }
}

TEST(DoubleCouple, VerticalStrikeSlipCouplesXAndYOnly) {
  const Tensor3 en = double_couple(std::cos(0.0), std::sin(0.0), std::cos(pi / 2), std::sin(pi / 2),
                                   std::cos(0.0), std::sin(0.0));
  // Exact but for cos(pi/2) = 6e-17.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double expected = (i == 0 && j == 1) || (i == 1 && j == 0) ? 1 : 0;
      EXPECT_NEAR(en[i][j], expected, 1e-15) << i << "," << j;
    }
  }
}

// The blend between the two radiation models, for a geometry where they differ.
class Blend : public ::testing::Test {
 protected:
  Response at(int ncf, double f, double ftr1, double ftr2) const {
    const GreenSetup setup(model_of(Medium{}, ncf, 0.3, 0.9, ftr1, ftr2));
    return full_space_green(setup, 2 * pi * f, f, r, rd, std::cos(0.4), std::sin(0.4));
  }
  const double r = 5000;
  const Vec3 rd = {-0.48, -0.64, -0.6};
};

TEST_F(Blend, TheoreticalBelowAndAtFtr1) {
  const Response theoretical = at(0, 1.0, 1e9, 2e9);
  for (double f_over_ftr1 : {0.5, 1.0}) {
    const Response g = at(0, 1.0, 1.0 / f_over_ftr1, 3.0);
    EXPECT_EQ(g.gx, theoretical.gx);
    EXPECT_EQ(g.gy, theoretical.gy);
    EXPECT_EQ(g.gz, theoretical.gz);
  }
  EXPECT_NE(theoretical.gx, theoretical.gy);
}

TEST_F(Blend, LinearInFrequencyBetweenTheCorners) {
  const Response theoretical = at(0, 1.0, 1e9, 2e9);
  const Response average = at(0, 1.0, 0, 0);
  const Response g = at(0, 1.0, 0.5, 3.0);  // a fifth of the way
  const C3 t = as_vector(theoretical), a = as_vector(average), b = as_vector(g);
  // A few roundings of a linear combination.
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(std::abs(b[k] - (0.8 * t[k] + 0.2 * a[k])), 1e-14 * norm(t));
}

TEST_F(Blend, AverageRadiationAtAndAboveFtr2HasEqualHorizontals) {
  for (int ncf = 0; ncf <= 3; ++ncf) {
    for (double f : {2.0, 3.0}) {
      const Response g = at(ncf, f, 1.0, 2.0);
      EXPECT_EQ(g.gx, g.gy) << "ncf " << ncf << ", f " << f;
      EXPECT_NE(g.gx, cplx(0));
      // Far-field S alone has no average P, hence no vertical motion.
      if (ncf == 2) {
        EXPECT_EQ(g.gz, cplx(0));
      }
    }
  }
}

TEST_F(Blend, EqualCornersSwitchWithoutDividing) {
  const Response average = at(0, 1.0, 0, 0);
  const Response g = at(0, 1.0, 1.0, 1.0);
  EXPECT_EQ(g.gx, average.gx);
  EXPECT_EQ(g.gz, average.gz);
  const Response below = at(0, 1.0, 1.0 + 1e-12, 1.0 + 1e-12);
  EXPECT_EQ(below.gz, at(0, 1.0, 1e9, 2e9).gz);
}

// Straight above a sub-fault there is no azimuth: the average radiation takes it along X, which
// is the limit of receivers approaching the vertical from the +X side.
TEST(FullSpaceGreen, ReceiverOnTheVerticalTakesTheAzimuthAlongX) {
  const GreenSetup setup(model_of(Medium{}, 0, 0.3, 0.9, 0, 0));
  const double f = 1.0, w = 2 * pi * f, depth = 2000;
  const Response above =
      full_space_green(setup, w, f, depth, {0, 0, 1}, std::cos(0.4), std::sin(0.4));
  const double dx = 1e-4;  // receiver at +dx in X: direction cosines toward the source are -X
  const double r = std::hypot(dx, depth);
  const Response near_it =
      full_space_green(setup, w, f, r, {-dx / r, 0, depth / r}, std::cos(0.4), std::sin(0.4));
  for (auto [a, b] :
       {std::pair{above.gx, near_it.gx}, {above.gy, near_it.gy}, {above.gz, near_it.gz}}) {
    ASSERT_TRUE(std::isfinite(a.real()) && std::isfinite(a.imag()));
    // The response changes by O(dx / depth) = 5e-8 relative to its size.
    EXPECT_LT(std::abs(a - b), 1e-6 * std::abs(above.gz));
  }
}

}  // namespace
}  // namespace duvore
