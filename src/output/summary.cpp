#include "output/summary.h"

#include <cmath>

#include "fmtio/format.h"
#include "fmtio/output_file.h"
#include "green/ffunction.h"
#include "model/constants.h"

namespace duvore {

void write_whole_fault(fmtio::Transcript& t, const WholeFault& w, const Model& m) {
  const std::string text = fmtio::list_record() +
                           fmtio::list_record({"FDavg(m),SM0L(dyn-cm)=", w.fdavg, w.sm0l}) +
                           fmtio::list_record({"RL(km),Fmax(No.1 Hz)=", w.rl, m.flt.fmax[0]}) +
                           fmtio::list_record({"sdropL(bar),fcL(Hz)=", w.sdropl, w.fcl});
  t.console(text);
  t.listing(text);
}

void write_source_check(RunContext& ctx, const Model& m, const SourceFunctions& a,
                        const WholeFault& w) {
  static const fmtio::Format row("(F8.4,4(',',E12.4))");
  const double pai = constants::pi;
  const cplx cpx(0, 1);
  const double snf = m.iflt.nd;
  fmtio::OutputFile file(ctx.folder / "source-spectra-acc.csv");
  file.write(fmtio::list_record({"freq.(Hz),moment-theory,moment-X,moment-Y,F-func"}));
  for (int io = m.freq.iom1; io <= m.freq.nom; ++io) {
    const double om = io * m.freq.dom;
    const double freq = om / (2 * pai);
    const double ffc = freq / w.fcl;
    // Without any slip the whole fault has no moment and no corner frequency: its spectrum is 0.
    cplx ss(w.sm0l == 0 ? 0.0 : w.sm0l / (1 + ffc * ffc), 0);
    const double ffmax = freq / m.flt.fmax[0];
    ss = ss * om * om / std::sqrt(1 + std::pow(ffmax, 2 * m.flt.fmaxpow[0]));
    cplx sx = 0, sy = 0;
    const double omtd = om * m.flt.tlc;
    const cplx ff = ffunction(m.iflt.nff, snf, omtd, boxcar_sinc(omtd));
    // Without any slipping sub-fault the last column still shows |F|.
    cplx edt = ff;
    for (int is = 0; is < m.iflt.nf; ++is) {
      if (m.flt.slip[is] == 0) continue;
      edt = std::exp(cpx * om * m.flt.tdelay[is]);
      const double sm0 = element_moment_of_check_file(m, is);
      edt = edt * ff;
      sx = sx + sm0 * edt * a.frate(io, is, 0);
      sy = sy + sm0 * edt * a.frate(io, is, 1);
    }
    std::string& out = file.buffer();
    row.write(out, std::initializer_list<fmtio::FormatValue>{freq, std::abs(ss), std::abs(sx),
                                                             std::abs(sy), std::abs(edt)});
    file.written();
  }
  file.commit();
}

}  // namespace duvore
