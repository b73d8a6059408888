#include "green/synthesize.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "green/fast_sum.h"
#include "green/ffunction.h"
#include "green/green.h"
#include "model/derived.h"
#include "model/parallel.h"

namespace duvore {

namespace {

// Zeros the spectra of frequency indices first ... last at every point.
void clear_results(int first, int last, int npoints, Spectra& a) {
  for (int iob = 0; iob < npoints; ++iob) {
    for (int io = first; io <= last; ++io) {
      a.gx(io, iob, 0) = 0;
      a.gy(io, iob, 0) = 0;
      a.gz(io, iob, 0) = 0;
    }
  }
}

// Adds the contribution of every sub-fault with slip to the spectra of frequency index io
// (angular frequency om) at observation point iob, in the straightforward form.
void sum_subfaults(const Model& m, const GreenSetup& setup, const SourceFunctions& s,
                   const Point& point, int io, int iob, double om, double freq, double omtd,
                   double sinc, double snf, Spectra& a) {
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
    const Separation sep = separation(flt, is, point);
    const double rr = sep.rr;
    const Vec3 rd = {sep.rx / rr, sep.ry / rr, sep.rz / rr};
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

    const cplx f1 = s.frate(io, is, 0);
    const cplx f2 = s.frate(io, is, 1);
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

void synthesize(const Model& m, const SourceFunctions& s, std::span<const Point> points,
                Spectra& out, const FrequencyProgress& progress) {
  const int nom = m.freq.nom;
  const int npoints = static_cast<int>(points.size());
  // The synthesis sets the spectra from iom1 on; those below it are 0.
  clear_results(1, m.freq.iom1 - 1, npoints, out);

  // Frequencies are independent of one another and may run on several threads. A frequency
  // marks itself started and reports every frequency that, with all earlier ones, has started,
  // so the reports come once per frequency and in order, and no thread waits for another's
  // turn.
  const FastSum sums(m, points);
  std::vector<char> started(static_cast<std::size_t>(nom) + 1, 0);
  int next_line = m.freq.iom1;
  DUVORE_OMP("omp parallel") {
    FastSum::Workspace workspace = sums.workspace();
    // Runs of eight frequencies, as the synthesis reads the source spectra in such blocks.
    DUVORE_OMP("omp for schedule(dynamic, 8)")
    for (int io = m.freq.iom1; io <= nom; ++io) {
      DUVORE_OMP("omp critical(duvore_hkqvw_progress)") {
        started[static_cast<std::size_t>(io)] = 1;
        const int first = next_line;
        while (next_line <= nom && started[static_cast<std::size_t>(next_line)]) ++next_line;
        if (next_line != first && progress) progress(first, next_line - 1);
      }
      sums.sum_frequency(io, workspace, s, out);
    }
  }
}

void reference_sums(const Model& m, const SourceFunctions& s, std::span<const Point> points,
                    Spectra& out) {
  const GreenSetup setup(m);
  const int npoints = static_cast<int>(points.size());
  clear_results(1, m.freq.nom, npoints, out);
  const double snf = m.iflt.nd;
  for (int io = m.freq.iom1; io <= m.freq.nom; ++io) {
    const double om = io * m.freq.dom;
    const double freq = om / (setup.pai + setup.pai);
    const double omtd = om * m.flt.tlc;
    const double sinc = boxcar_sinc(omtd);
    for (int iob = 0; iob < npoints; ++iob)
      sum_subfaults(m, setup, s, points[static_cast<std::size_t>(iob)], io, iob, om, freq, omtd,
                    sinc, snf, out);
  }
}

}  // namespace duvore
