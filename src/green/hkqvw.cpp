#include "green/hkqvw.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "fmtio/format.h"
#include "fmtio/list_output.h"
#include "green/fast_sum.h"
#include "green/ffunction.h"
#include "green/green.h"

namespace duvore {

namespace {

// The capacity this routine accepts for a count, repeated here so that the routine guards
// itself whoever calls it; only the run listing hears of it.
void check_capacity(RunContext& ctx, int count, int nc, const char* heading, const char* names) {
  if (count <= nc) return;
  ctx.listing.write(fmtio::list_record({heading}) + fmtio::list_record({names, count, nc}));
  ctx.listing.flush();
  throw RunStop{};
}

void clear_results(const Model& m, Arrays& a) {
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    for (int io = 1; io <= m.freq.nom; ++io) {
      a.gx(io, iob, 0) = 0;
      a.gy(io, iob, 0) = 0;
      a.gz(io, iob, 0) = 0;
    }
  }
}

// Adds the contribution of every sub-fault with slip to the spectra of frequency index io
// (angular frequency om) at observation point iob, in the straightforward form.
void sum_subfaults(const Model& m, const GreenSetup& setup, int io, int iob, double om, double freq,
                   double omtd, double sinc, double snf, Arrays& a) {
  const cplx cpx(0, 1);
  const Flt& flt = m.flt;
  const ComplexMedium medium = complex_medium(m.strc, freq);
  // Local sums, stored once: neighbouring frequencies share cache lines of the result arrays
  // and belong to other threads.
  cplx ggx = a.gx(io, iob, 0);
  cplx ggy = a.gy(io, iob, 0);
  cplx ggz = a.gz(io, iob, 0);
  for (int is = 0; is < m.iflt.nf; ++is) {
    if (flt.slip[is] == 0) continue;
    const double rx = flt.xs[is] - m.obs.xob[iob];
    const double ry = flt.ys[is] - m.obs.yob[iob];
    const double rz = flt.zs[is] - m.obs.zob[iob];
    const double rr = std::sqrt(rx * rx + ry * ry + rz * rz);
    const Vec3 rd = {rx / rr, ry / rr, rz / rr};
    const double crk = std::cos(flt.rake[is]);
    const double srk = std::sin(flt.rake[is]);
    cplx edt = std::exp(cpx * om * flt.tdelay[is]);

    // The small event's moment carries the complex rigidity that the Green's function divides
    // by, so the sums do not depend on the density.
    const cplx sm00 = (((flt.slip[is] * medium.sm) * flt.sublength) * flt.subwidth) / snf;
    // i / om: one time integration of the source spectra under exp(+i omega t).
    const cplx sm0 = (sm00 * cpx) / om;

    Response g = full_space_green(setup, medium, om, freq, rr, rd, crk, srk);
    edt = edt * ffunction(m.iflt.nff, snf, omtd, sinc);

    const cplx f1 = a.frate(io, is, 0);
    const cplx f2 = a.frate(io, is, 1);
    g.gx = ((g.gx * sm0) * edt) * f1;
    g.gy = ((g.gy * sm0) * edt) * f2;
    g.gz = (((g.gz * sm0) * edt) * (f1 + f2)) / 2.0;
    ggx += g.gx;
    ggy += g.gy;
    ggz += g.gz;
  }
  a.gx(io, iob, 0) = ggx;
  a.gy(io, iob, 0) = ggy;
  a.gz(io, iob, 0) = ggz;
}

}  // namespace

void hkqvw(RunContext& ctx, const Model& m, Arrays& a) {
  const int nob = m.obs.nob;
  const int nom = m.freq.nom;
  check_capacity(ctx, nob, Capacities::mob, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=");
  check_capacity(ctx, m.iflt.nf, Capacities::mfl, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=");

  const GreenSetup setup(m);
  std::string header = fmtio::list_record();
  fmtio::write_list(header, {});
  fmtio::write_list(header, {"Radiation Coefficients"});
  fmtio::write_list(header, {"Homogeneous Coefficients for P and S waves =", setup.fph, setup.fsh});
  ctx.listing.write(header);

  clear_results(m, a);

  const double pai = setup.pai;
  const fmtio::Format progress("('   Freq (%) =',F7.3,' (',F5.1,' %),')");

  const auto progress_line = [&](int io) {
    const double freq = (io * m.freq.dom) / (pai + pai);
    return progress({freq, static_cast<double>(io) / nom * 100});
  };

  // Frequencies are independent of one another and may run on several threads. A frequency
  // marks itself started and prints every line whose frequency and all earlier ones have
  // started, so the lines come one per frequency and in order, and no thread waits for
  // another's turn.
  const FastSum sums(m);
  std::vector<char> started(static_cast<std::size_t>(nom) + 1, 0);
  int next_line = m.freq.iom1;
#pragma omp parallel
  {
    FastSum::Workspace workspace = sums.workspace();
#pragma omp for schedule(dynamic)
    for (int io = m.freq.iom1; io <= nom; ++io) {
#pragma omp critical(duvore_hkqvw_progress)
      {
        started[io] = 1;
        const int first = next_line;
        for (; next_line <= nom && started[next_line]; ++next_line)
          ctx.console.out << progress_line(next_line);
        if (next_line != first) ctx.console.out << std::flush;
      }
      sums.add_frequency(io, workspace, a);
    }
  }
}

void reference_sums(const Model& m, Arrays& a) {
  const GreenSetup setup(m);
  clear_results(m, a);
  const double snf = m.iflt.nd;
  for (int io = m.freq.iom1; io <= m.freq.nom; ++io) {
    const double om = io * m.freq.dom;
    const double freq = om / (setup.pai + setup.pai);
    const double omtd = om * m.flt.tlc;
    const double sinc = boxcar_sinc(omtd);
    for (int iob = 0; iob < m.obs.nob; ++iob)
      sum_subfaults(m, setup, io, iob, om, freq, omtd, sinc, snf, a);
  }
}

}  // namespace duvore
