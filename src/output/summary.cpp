#include "output/summary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fmtio/format.h"
#include "fmtio/output_file.h"
#include "green/ffunction.h"
#include "model/constants.h"
#include "model/derived.h"
#include "model/parallel.h"

namespace duvore {

void write_whole_fault(fmtio::Transcript& t, const WholeFault& w, const Model& m) {
  const std::string text = fmtio::list_record() +
                           fmtio::list_record({"FDavg(m),SM0L(dyn-cm)=", w.fdavg, w.sm0l}) +
                           fmtio::list_record({"RL(km),Fmax(No.1 Hz)=", w.rl, m.flt.fmax[0]}) +
                           fmtio::list_record({"sdropL(bar),fcL(Hz)=", w.sdropl, w.fcl});
  t.console(text);
  t.listing(text);
}

namespace {

// The sums of one run of frequencies of the check file: sx and sy, and the last delay factor
// edt, in the order the rows are written. Each sub-fault's spectra are a column of their own,
// read down the column; every frequency's sums still take the sub-faults in order.
struct CheckRows {
  std::vector<cplx> sx, sy, edt;
};

CheckRows check_sums(const Model& m, const SourceFunctions& a, int first, int last) {
  const cplx cpx(0, 1);
  const double snf = m.iflt.nd;
  const auto n = static_cast<std::size_t>(last - first) + 1;
  CheckRows r{std::vector<cplx>(n, 0), std::vector<cplx>(n, 0), std::vector<cplx>(n)};
  std::vector<cplx> ff(n);
  for (int io = first; io <= last; ++io) {
    const double om = io * m.freq.dom;
    const double omtd = om * m.flt.tlc;
    ff[static_cast<std::size_t>(io - first)] = ffunction(m.iflt.nff, snf, omtd, boxcar_sinc(omtd));
  }
  // Without any slipping sub-fault the last column still shows |F|.
  r.edt = ff;
  for (int is = 0; is < m.iflt.nf; ++is) {
    if (m.flt.slip[is] == 0) continue;
    const double sm0 = element_moment_of_check_file(m, is);
    const cplx* f1 = a.frate.column(is, 0);
    const cplx* f2 = a.frate.column(is, 1);
    for (int io = first; io <= last; ++io) {
      const auto i = static_cast<std::size_t>(io - first);
      const double om = io * m.freq.dom;
      cplx edt = std::exp(cpx * om * m.flt.tdelay[is]);
      edt = edt * ff[i];
      r.sx[i] = r.sx[i] + sm0 * edt * f1[io];
      r.sy[i] = r.sy[i] + sm0 * edt * f2[io];
      r.edt[i] = edt;
    }
  }
  return r;
}

}  // namespace

void write_source_check(RunContext& ctx, const Model& m, const SourceFunctions& a,
                        const WholeFault& w) {
  const fmtio::Format row("(F8.4,4(',',E12.4))");
  const double pai = constants::pi;
  fmtio::OutputFile file(ctx.folder / "source-spectra-acc.csv");
  file.write(fmtio::list_record({"freq.(Hz),moment-theory,moment-X,moment-Y,F-func"}));
  // Runs of frequencies, computed and formatted by the threads side by side and written in
  // order.
  constexpr int run = 256;
  const int iom1 = m.freq.iom1, nom = m.freq.nom;
  const int runs = nom >= iom1 ? (nom - iom1) / run + 1 : 0;
  std::vector<std::string> text(static_cast<std::size_t>(runs));
  DUVORE_OMP("omp parallel for schedule(dynamic)")
  for (int k = 0; k < runs; ++k) {
    const int first = iom1 + k * run;
    const int last = std::min(first + run - 1, nom);
    const CheckRows sums = check_sums(m, a, first, last);
    std::string& out = text[static_cast<std::size_t>(k)];
    for (int io = first; io <= last; ++io) {
      const auto i = static_cast<std::size_t>(io - first);
      const double om = io * m.freq.dom;
      const double freq = om / (2 * pai);
      const double ffc = freq / w.fcl;
      // Without any slip the whole fault has no moment and no corner frequency: its spectrum
      // is 0.
      cplx ss(w.sm0l == 0 ? 0.0 : w.sm0l / (1 + ffc * ffc), 0);
      const double ffmax = freq / m.flt.fmax[0];
      ss = ss * om * om / std::sqrt(1 + std::pow(ffmax, 2 * m.flt.fmaxpow[0]));
      row.write(out, std::initializer_list<fmtio::FormatValue>{
                         freq, std::abs(ss), std::abs(sums.sx[i]), std::abs(sums.sy[i]),
                         std::abs(sums.edt[i])});
    }
  }
  for (const std::string& t : text) file.write(t);
  file.commit();
}

}  // namespace duvore
