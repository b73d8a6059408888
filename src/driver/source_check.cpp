#include "driver/source_check.h"

#include <cmath>

#include "driver/messages.h"
#include "fmtio/format.h"
#include "fmtio/output_file.h"
#include "green/ffunction.h"

namespace duvore {

namespace {

// An integer power as the run-time library forms it, by repeated squaring: x * (x * x).
double cube(double x) { return x * (x * x); }

}  // namespace

WholeFault whole_fault(const Model& m) {
  const double pai = 4 * std::atan(1.0);
  const int nf = m.iflt.nf;
  WholeFault w;
  double fdsum = 0;
  for (int j = 0; j < nf; ++j) fdsum = fdsum + m.flt.slip[j];
  w.fdavg = fdsum / nf;
  const double sm = m.strc.dens * m.strc.vs * m.strc.vs;
  const double slength = m.iflt.nl * m.flt.sublength;
  const double dwidth = m.iflt.nw * m.flt.subwidth;
  w.sm0l = sm * w.fdavg * slength * dwidth * 1.0e10;
  w.rl = std::sqrt(slength * dwidth / pai) / 1000;
  if (nf == 1) {
    w.fcl = m.flt.fc[0];
    w.sdropl = cube(w.fcl / (m.strc.vs * 4.9e6 / 1000)) * w.sm0l;
  } else {
    w.sdropl = 7 * w.sm0l / (16 * cube(w.rl) * 1.0e21);
    const double sfac = 1.0 / 3.0;
    w.fcl = std::pow(w.sdropl / w.sm0l, sfac) * 4.9e6 * m.strc.vs / 1000;
  }
  return w;
}

void write_whole_fault(RunContext& ctx, const WholeFault& w, const Model& m) {
  const std::string text = fmtio::list_record() +
                           fmtio::list_record({"FDavg(m),SM0L(dyn-cm)=", w.fdavg, w.sm0l}) +
                           fmtio::list_record({"RL(km),Fmax(No.1 Hz)=", w.rl, m.flt.fmax[0]}) +
                           fmtio::list_record({"sdropL(bar),fcL(Hz)=", w.sdropl, w.fcl});
  ctx.console.out << text;
  ctx.listing.write(text);
}

void write_source_check(RunContext& ctx, const Model& m, const Arrays& a, const WholeFault& w) {
  static const fmtio::Format row("(F8.4,4(',',E12.4))");
  const double pai = 4 * std::atan(1.0);
  const cplx cpx(0, 1);
  const double snf = m.iflt.nd;
  const double sm = m.strc.dens * m.strc.vs * m.strc.vs;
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
      const double sm0 = sm * m.flt.slip[is] * m.flt.sublength * m.flt.subwidth / snf * 1.0e10;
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
