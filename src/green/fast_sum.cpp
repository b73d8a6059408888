#include "green/fast_sum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "green/ffunction.h"
#include "green/green.h"
#include "green/polymath.h"
#include "model/constants.h"
#include "model/derived.h"
#include "model/isa.h"

namespace duvore {

namespace {

// Rows of the pair table of one observation point, each over the active sub-faults: the
// distance, its reciprocal, then the weights of the theoretical and of the homogeneous
// radiation, component k (x, y, z) and radial function t (fair, kair, kai) at row
// first + 3 k + t. The kai weights include the 1/rr of that term.
constexpr int row_rr = 0;
constexpr int row_inv_rr = 1;
constexpr int row_theoretical = 2;
constexpr int row_homogeneous = 11;
constexpr int pair_rows = 20;

// Rows of the per-frequency source factors: Re and Im of x, y, z.
constexpr int h_rows = 6;

// Frequencies whose source spectra are read at once.
constexpr int block_frequencies = 8;

// The points whose terms are formed, then summed side by side.
constexpr int points_together = 2;

// The pairs of one vector of the widest build of the kernel (AVX-512: eight doubles).
constexpr int pad_pairs = 8;

// Complex arithmetic spelled out: std::complex products check for NaN and call a library
// function, which keeps g++ from vectorising the loops.
struct C {
  double re, im;
};
inline C operator*(C a, C b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline C operator*(C a, double b) { return {a.re * b, a.im * b}; }
inline C operator+(C a, C b) { return {a.re + b.re, a.im + b.im}; }
inline C operator-(C a, C b) { return {a.re - b.re, a.im - b.im}; }
inline C operator-(double a, C b) { return {a - b.re, -b.im}; }
inline C as_c(const cplx& z) { return {z.real(), z.imag()}; }

// The weights a_k, b_k, c_k of the radial functions fair, kair and kai/rr in
// sum over i, j of en(i,j) u_k(j,i) for a symmetric en, from
//   u_k(j,i) = [fair g_i d(k,j) - kair g_i g_j g_k - kai (g_k d(i,j) + g_j d(k,i)
//              - 2 g_i g_j g_k) / rr] / (4 pi sm):
//   a_k = (en g)_k,  b_k = q g_k,  c_k = tr(en) g_k + (en g)_k - 2 q g_k,  q = g.en.g.
struct Weights {
  double w[3][3];  // [component][radial function]
};

Weights contraction_weights(const Tensor3& en, const Vec3& g) {
  Vec3 v;
  for (int k = 0; k < 3; ++k) v[k] = en[k][0] * g[0] + en[k][1] * g[1] + en[k][2] * g[2];
  const double q = g[0] * v[0] + g[1] * v[1] + g[2] * v[2];
  const double tr = en[0][0] + en[1][1] + en[2][2];
  Weights r;
  for (int k = 0; k < 3; ++k) {
    r.w[k][0] = v[k];
    r.w[k][1] = q * g[k];
    r.w[k][2] = tr * g[k] + v[k] - 2 * q * g[k];
  }
  return r;
}

// The same for the homogeneous P and S terms of full_space_green. The isotropic source
// sum over i of u_k(i,i) has a_k = g_k, b_k = s g_k, c_k = (4 - 2 s) g_k with s = g.g; its
// horizontal radial part goes to x and y, its vertical part to z. The pure-SH double couple of
// the ray contributes its transverse part to x and y.
Weights homogeneous_weights(const GreenSetup& setup, const Vec3& g) {
  double xns, yns;
  horizontal_azimuth(g, xns, yns);
  const double s = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  const double root2 = std::sqrt(2.0);
  Weights p{};
  if (setup.ncf != 2) {
    const double iso[3] = {1, s, 4 - 2 * s};
    for (int t = 0; t < 3; ++t) {
      p.w[0][t] = setup.fph * (xns * iso[t] * g[0] + yns * iso[t] * g[1]) / root2;
      p.w[1][t] = p.w[0][t];
      p.w[2][t] = setup.fph * iso[t] * g[2];
    }
  }
  if (setup.ncf != 3) {
    const Weights sh = contraction_weights(transverse_couple(g, xns, yns), g);
    for (int t = 0; t < 3; ++t) {
      const double hs = setup.fsh * (-yns * sh.w[0][t] + xns * sh.w[1][t]) / root2;
      p.w[0][t] += hs;
      p.w[1][t] += hs;
    }
  }
  return p;
}

// What one frequency fixes for every pair: the wave numbers ss = i om / vsc and pp = i om / vpc
// (the exponents are ss rr and pp rr), 1/ss and 1/pp, and the factors of the P terms.
struct Waves {
  C ss, pp, inv_ss, inv_pp;
  C ps2, pp_ps2;  // pp^2 / ss^2 and pp pp^2 / ss^2
};

// exp(k rr) / rr for a wave number k = i omega / v (exp(+i omega t) convention), from the
// reciprocal ir = 1 / rr: the polynomial exp and sincos, or the library's.
template <bool poly>
inline C spread_wave(C k, double rr, double ir) {
  double s, c, mag;
  if constexpr (poly) {
    mag = polymath::exp(k.re * rr) * ir;
    polymath::sincos(k.im * rr, s, c);
  } else {
    mag = std::exp(k.re * rr) * ir;
    s = std::sin(k.im * rr);
    c = std::cos(k.im * rr);
  }
  return {mag * c, mag * s};
}

// The contributions of n pairs at one frequency: the radial functions of the distance rr from
// the two complex exponentials exp(ss rr) / rr and exp(pp rr) / rr and the powers of
// 1/(ss rr) and 1/(pp rr); the weighted sums for x, y and z; times the source factors h.
// Every pair is independent of the others, so g++ vectorises the loop: two pairs per SSE2
// instruction in the baseline build, four or eight per instruction in the builds for
// processors with AVX2 or AVX-512. Every pair sees the same IEEE operations in the same order
// in each (no fused multiply-adds: contraction is off and no build enables FMA), so all give
// the same bits. The library exponentials are used (poly = false) where an argument lies
// outside the range of the polynomial ones.
template <int ncf, bool poly>
[[gnu::always_inline]] inline void pair_terms_loop(
    const Waves& wv, int n, const double* __restrict rrv, const double* __restrict irv,
    const double* __restrict w, const double* __restrict h, double* __restrict out) {
  // Rows by offsets from the restrict pointers, so that g++ knows the rows do not overlap.
  const std::ptrdiff_t s = n;
  // The pairs go in chunks, each in two loops: first the exponentials, long chains of
  // dependent operations, then the algebra that combines them. Short loop bodies let the
  // processor overlap the chains of several iterations; one long body would leave it waiting
  // on them. The operations of every pair stay the same.
  constexpr int chunk = 64;
  alignas(64) double es_re[chunk], es_im[chunk], ep_re[chunk], ep_im[chunk];
  for (int j0 = 0; j0 < n; j0 += chunk) {
    const int m = n - j0 < chunk ? n - j0 : chunk;
    for (int j = 0; j < m; ++j) {
      // exp(ss rr) / rr, exp(pp rr) / rr
      C es{0, 0}, ep{0, 0};
      if constexpr (ncf != 3) es = spread_wave<poly>(wv.ss, rrv[j0 + j], irv[j0 + j]);
      if constexpr (ncf != 2) ep = spread_wave<poly>(wv.pp, rrv[j0 + j], irv[j0 + j]);
      es_re[j] = es.re;
      es_im[j] = es.im;
      ep_re[j] = ep.re;
      ep_im[j] = ep.im;
    }
    // The rows are n apart, so the iterations are independent, which g++ cannot prove alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (int i = 0; i < m; ++i) {
      const int j = j0 + i;
      const double ir = irv[j];
      const C es{es_re[i], es_im[i]}, ep{ep_re[i], ep_im[i]};
      C kai{0, 0}, kair, fair;
      if constexpr (ncf == 0) {
        const C is1 = wv.inv_ss * ir, is2 = is1 * is1, is3 = is2 * is1;
        const C ip1 = wv.inv_pp * ir, ip2 = ip1 * ip1, ip3 = ip2 * ip1;
        const C ses = wv.ss * es;
        const C pep = wv.ps2 * ep;
        const C ppep = wv.pp_ps2 * ep;
        kai = es * (1.0 - is1 * 3.0 + is2 * 3.0) - pep * (1.0 - ip1 * 3.0 + ip2 * 3.0);
        kair = ses * (1.0 - is1 * 4.0 + is2 * 9.0 - is3 * 9.0) -
               ppep * (1.0 - ip1 * 4.0 + ip2 * 9.0 - ip3 * 9.0);
        // The P part of dA/dr has no far-field term.
        fair =
            ses * (1.0 - is1 * 2.0 + is2 * 3.0 - is3 * 3.0) - ppep * (ip2 * 3.0 - ip1 - ip3 * 3.0);
      } else if constexpr (ncf == 1) {
        fair = wv.ss * es;
        kair = fair - wv.pp_ps2 * ep;
      } else if constexpr (ncf == 2) {
        fair = wv.ss * es;
        kair = fair;
      } else {
        fair = {0, 0};
        kair = C{0, 0} - wv.pp_ps2 * ep;
      }
      C g[3];
      for (std::ptrdiff_t k = 0; k < 3; ++k)
        g[k] =
            fair * w[3 * k * s + j] - kair * w[(3 * k + 1) * s + j] - kai * w[(3 * k + 2) * s + j];
      const C x = g[0] * C{h[j], h[s + j]};
      const C y = g[1] * C{h[2 * s + j], h[3 * s + j]};
      const C z = g[2] * C{h[4 * s + j], h[5 * s + j]};
      out[j] = x.re;
      out[s + j] = x.im;
      out[2 * s + j] = y.re;
      out[3 * s + j] = y.im;
      out[4 * s + j] = z.re;
      out[5 * s + j] = z.im;
    }
  }
}

// The loop built for the baseline instruction set, and on x86-64 also for AVX2 and for
// AVX-512 (four and eight pairs per instruction; neither build enables FMA).
template <int ncf, bool poly>
void pair_terms(const Waves& wv, int n, const double* __restrict rrv, const double* __restrict irv,
                const double* __restrict w, const double* __restrict h, double* __restrict out) {
  pair_terms_loop<ncf, poly>(wv, n, rrv, irv, w, h, out);
}

#if defined(__x86_64__)
#define DUVORE_KERNEL_X86 1
template <int ncf, bool poly>
__attribute__((target("avx2"))) void pair_terms_avx2(
    const Waves& wv, int n, const double* __restrict rrv, const double* __restrict irv,
    const double* __restrict w, const double* __restrict h, double* __restrict out) {
  pair_terms_loop<ncf, poly>(wv, n, rrv, irv, w, h, out);
}

template <int ncf, bool poly>
__attribute__((target("avx512f,prefer-vector-width=512"))) void pair_terms_avx512(
    const Waves& wv, int n, const double* __restrict rrv, const double* __restrict irv,
    const double* __restrict w, const double* __restrict h, double* __restrict out) {
  pair_terms_loop<ncf, poly>(wv, n, rrv, irv, w, h, out);
}
#else
#define DUVORE_KERNEL_X86 0
#endif

using PairTerms = void (*)(const Waves&, int, const double*, const double*, const double*,
                           const double*, double*);

template <bool poly>
PairTerms pair_terms_for(int ncf, Isa isa) {
  // NCF 0, 1, 2, and 3 for any other value.
  const std::size_t i = ncf >= 0 && ncf <= 2 ? static_cast<std::size_t>(ncf) : 3;
#if DUVORE_KERNEL_X86
  static constexpr PairTerms avx512[] = {pair_terms_avx512<0, poly>, pair_terms_avx512<1, poly>,
                                         pair_terms_avx512<2, poly>, pair_terms_avx512<3, poly>};
  static constexpr PairTerms avx2[] = {pair_terms_avx2<0, poly>, pair_terms_avx2<1, poly>,
                                       pair_terms_avx2<2, poly>, pair_terms_avx2<3, poly>};
  if (isa == Isa::avx512) return avx512[i];
  if (isa == Isa::avx2) return avx2[i];
#else
  (void)isa;
#endif
  static constexpr PairTerms baseline[] = {pair_terms<0, poly>, pair_terms<1, poly>,
                                           pair_terms<2, poly>, pair_terms<3, poly>};
  return baseline[i];
}

}  // namespace

FastSum::FastSum(const Model& m, std::span<const Point> points)
    : m_(m), npoints_(static_cast<int>(points.size())) {
  const GreenSetup setup(m);
  for (int is = 0; is < m.iflt.nf; ++is) {
    // Sub-faults without slip contribute nothing and are never evaluated (their geometry may
    // be anything, even the observation point itself).
    if (m.flt.slip[is] == 0) continue;
    active_.push_back(is);
    moment_.push_back(element_potency(m, is));
  }
  const int na = static_cast<int>(active_.size());
  const int nob = npoints_;
  // Rows padded to whole vectors of the widest build, so that the kernel has no remainder to
  // finish one pair at a time. The padding pairs have zero weights and the distance of the
  // first pair; their terms are never summed.
  stride_ = (na + pad_pairs - 1) / pad_pairs * pad_pairs;
  const int na_rows = stride_;
  table_.assign(static_cast<std::size_t>(nob) * pair_rows * static_cast<std::size_t>(na_rows), 0.0);
  rr_max_.assign(static_cast<std::size_t>(nob), 0.0);
  for (int iob = 0; iob < nob; ++iob) {
    double* t = table_.data() + static_cast<std::size_t>(iob) * pair_rows * na_rows;
    for (int j = 0; j < na; ++j) {
      const int is = active_[j];
      const Separation sep = separation(m.flt, is, points[static_cast<std::size_t>(iob)]);
      const double rr = sep.rr;
      const Vec3 rd = {sep.rx / rr, sep.ry / rr, sep.rz / rr};
      const Tensor3 en = double_couple(setup.cst, setup.sst, setup.cdp, setup.sdp,
                                       std::cos(m.flt.rake[is]), std::sin(m.flt.rake[is]));
      const Weights theoretical = contraction_weights(en, rd);
      const Weights homogeneous = homogeneous_weights(setup, rd);
      t[row_rr * na_rows + j] = rr;
      t[row_inv_rr * na_rows + j] = 1 / rr;
      for (int k = 0; k < 3; ++k) {
        for (int f = 0; f < 3; ++f) {
          const double scale = f == 2 ? 1 / rr : 1.0;
          t[(row_theoretical + 3 * k + f) * na_rows + j] = theoretical.w[k][f] * scale;
          t[(row_homogeneous + 3 * k + f) * na_rows + j] = homogeneous.w[k][f] * scale;
        }
      }
      rr_max_[iob] = std::max(rr_max_[iob], rr);
    }
    double* rr_row = t + static_cast<std::ptrdiff_t>(row_rr) * na_rows;
    double* inv_rr_row = t + static_cast<std::ptrdiff_t>(row_inv_rr) * na_rows;
    for (int j = na; j < na_rows; ++j) {
      rr_row[j] = rr_row[0];
      inv_rr_row[j] = inv_rr_row[0];
    }
  }
}

const double* FastSum::row(int iob, int r) const {
  return table_.data() +
         (static_cast<std::size_t>(iob) * pair_rows + r) * static_cast<std::size_t>(stride_);
}

FastSum::Workspace FastSum::workspace() const {
  const std::size_t na = active_.size();
  const auto stride = static_cast<std::size_t>(stride_);
  constexpr auto points = static_cast<std::size_t>(points_together);
  return {std::vector<double>(h_rows * stride), std::vector<double>(points * 9 * stride),
          std::vector<double>(points * h_rows * stride),
          std::vector<cplx>(2 * static_cast<std::size_t>(block_frequencies) * na)};
}

// Each sub-fault's spectra lie in a column of their own, the columns a whole spectrum apart:
// read one frequency at a time, every sub-fault would cost a cache line and a page of its own.
// They are copied for a block of consecutive frequencies at once, a run of each column.
const cplx* FastSum::source_spectra(int io, Workspace& w, const SourceFunctions& s) const {
  const std::size_t na = active_.size();
  if (io < w.first || io > w.last) {
    w.first = io;
    w.last = std::min(io + block_frequencies, s.frate.extent1()) - 1;
    const int n = w.last - w.first + 1;
    for (std::size_t j = 0; j < na; ++j) {
      for (int set = 0; set < 2; ++set) {
        const cplx* column = s.frate.column(active_[j], set) + io;
        for (int k = 0; k < n; ++k)
          w.spectra[static_cast<std::size_t>(2 * k + set) * na + j] = column[k];
      }
    }
  }
  return w.spectra.data() + static_cast<std::size_t>(2 * (io - w.first)) * na;
}

namespace {

// The wave numbers of one frequency and the quotients the terms take of them.
struct WaveNumbers {
  cplx ss, pp;
  Waves wv;
};

WaveNumbers wave_numbers(const ComplexMedium& medium, double om) {
  const cplx cpx(0, 1);
  WaveNumbers k;
  k.ss = (cpx * om) / medium.vsc;
  k.pp = (cpx * om) / medium.vpc;
  const cplx ps2 = (k.pp * k.pp) / (k.ss * k.ss);
  k.wv.ss = as_c(k.ss);
  k.wv.pp = as_c(k.pp);
  k.wv.inv_ss = as_c(1.0 / k.ss);
  k.wv.inv_pp = as_c(1.0 / k.pp);
  k.wv.ps2 = as_c(ps2);
  k.wv.pp_ps2 = as_c(k.pp * ps2);
  return k;
}

// Whether the polynomial exponentials hold for every sub-fault of a point whose largest
// distance is `reach`.
bool in_polynomial_range(const WaveNumbers& k, double reach) {
  return std::abs(k.ss.real()) * reach <= polymath::exp_limit &&
         std::abs(k.pp.real()) * reach <= polymath::exp_limit &&
         std::abs(k.ss.imag()) * reach <= polymath::cis_limit &&
         std::abs(k.pp.imag()) * reach <= polymath::cis_limit;
}

// The sums over the na sub-faults of the terms t of one point, or of two side by side (t and
// the next h_rows rows), each from zero in sub-fault order: into a at (io, first) and
// (io, first + 1).
void sum_terms(const double* t, int n, int na, bool pair, int io, int first, Spectra& a) {
  C gx{0, 0}, gy{0, 0}, gz{0, 0};
  if (pair) {
    const double* u = t + static_cast<std::size_t>(h_rows) * static_cast<std::size_t>(n);
    C ux{0, 0}, uy{0, 0}, uz{0, 0};
    for (int j = 0; j < na; ++j) {
      gx = gx + C{t[j], t[n + j]};
      gy = gy + C{t[2 * n + j], t[3 * n + j]};
      gz = gz + C{t[4 * n + j], t[5 * n + j]};
      ux = ux + C{u[j], u[n + j]};
      uy = uy + C{u[2 * n + j], u[3 * n + j]};
      uz = uz + C{u[4 * n + j], u[5 * n + j]};
    }
    a.gx(io, first + 1, 0) = cplx(ux.re, ux.im);
    a.gy(io, first + 1, 0) = cplx(uy.re, uy.im);
    a.gz(io, first + 1, 0) = cplx(uz.re, uz.im);
  } else {
    for (int j = 0; j < na; ++j) {
      gx = gx + C{t[j], t[n + j]};
      gy = gy + C{t[2 * n + j], t[3 * n + j]};
      gz = gz + C{t[4 * n + j], t[5 * n + j]};
    }
  }
  a.gx(io, first, 0) = cplx(gx.re, gx.im);
  a.gy(io, first, 0) = cplx(gy.re, gy.im);
  a.gz(io, first, 0) = cplx(gz.re, gz.im);
}

}  // namespace

// The i/om of one time integration and the 1/(4 pi) of the Green's function, with the delay,
// the F-function and the source spectra of each sub-fault: the same for every point, into the
// rows of w.h.
void FastSum::source_terms(int io, Workspace& w, const SourceFunctions& s) const {
  const int na = static_cast<int>(active_.size());
  const cplx cpx(0, 1);
  const double pai = constants::pi;
  const double om = io * m_.freq.dom;
  const double omtd = om * m_.flt.tlc;
  const double snf = m_.iflt.nd;
  const cplx ff = ffunction(m_.iflt.nff, snf, omtd, boxcar_sinc(omtd));
  const double integration = 1 / (4 * pai * om);
  const cplx* spectra = source_spectra(io, w, s);
  for (int j = 0; j < na; ++j) {
    const int is = active_[j];
    const C edt = as_c(std::exp(cpx * om * m_.flt.tdelay[is])) * as_c(ff);
    const C hf = C{0, moment_[j] * integration} * edt;
    const C f1 = as_c(spectra[j]);
    const C f2 = as_c(spectra[na + j]);
    const C x = hf * f1, y = hf * f2, z = (hf * (f1 + f2)) * 0.5;
    const double parts[h_rows] = {x.re, x.im, y.re, y.im, z.re, z.im};
    for (int r = 0; r < h_rows; ++r)
      w.h[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride_) +
          static_cast<std::size_t>(j)] = parts[r];
  }
}

// Theoretical radiation below ftr1, homogeneous from ftr2, their weights blended between (into
// `blended`, 9 rows).
const double* FastSum::point_weights(int iob, double freq, double* blended) const {
  const double ftr1 = m_.radiation.ftr1, ftr2 = m_.radiation.ftr2;
  if (freq < ftr1) return row(iob, row_theoretical);
  if (!(freq < ftr2)) return row(iob, row_homogeneous);
  const double dfreq = (freq - ftr1) / (ftr2 - ftr1);
  const double* t = row(iob, row_theoretical);
  const double* h = row(iob, row_homogeneous);
  for (int i = 0; i < 9 * stride_; ++i) blended[i] = t[i] + (h[i] - t[i]) * dfreq;
  return blended;
}

void FastSum::sum_frequency(int io, Workspace& w, const SourceFunctions& s, Spectra& a) const {
  const int na = static_cast<int>(active_.size());
  const int nob = npoints_;
  if (na == 0) {
    for (int iob = 0; iob < nob; ++iob) a.gx(io, iob, 0) = a.gy(io, iob, 0) = a.gz(io, iob, 0) = 0;
    return;
  }
  const double pai = constants::pi;
  const double om = io * m_.freq.dom;
  const double freq = om / (pai + pai);
  source_terms(io, w, s);
  const WaveNumbers k = wave_numbers(complex_medium(m_.strc, freq), om);
  const int ncf = m_.iflt.ncf;
  const Isa isa = vector_isa();
  const int n = stride_;  // the rows' length, na and the padding
  const auto rows = static_cast<std::size_t>(n);
  // The points go in pairs: the terms of both, then their sums in one loop, so that the six
  // sums of each point (each over the sub-faults in order, from zero) run side by side instead
  // of one chain of dependent additions after the other.
  for (int first = 0; first < nob; first += points_together) {
    const int count = std::min(points_together, nob - first);
    for (int p = 0; p < count; ++p) {
      const int iob = first + p;
      const double* weights =
          point_weights(iob, freq, w.weights.data() + static_cast<std::size_t>(p) * 9 * rows);
      // The polynomial exponentials hold for bounded arguments; the largest distance bounds
      // them.
      const PairTerms terms = in_polynomial_range(k, rr_max_[iob])
                                  ? pair_terms_for<true>(ncf, isa)
                                  : pair_terms_for<false>(ncf, isa);
      terms(k.wv, n, row(iob, row_rr), row(iob, row_inv_rr), weights, w.h.data(),
            w.terms.data() + static_cast<std::size_t>(p) * h_rows * rows);
    }
    sum_terms(w.terms.data(), n, na, count == points_together, io, first, a);
  }
}

}  // namespace duvore
