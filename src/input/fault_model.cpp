#include "input/fault_model.h"

#include <cmath>

#include "driver/messages.h"
#include "fmtio/format.h"
#include "source/ran0.h"

namespace duvore {

using fmtio::Format;

double moment_magnitude(double sm0) { return (std::log10(sm0) - 16.1) / 1.5; }

double jma_magnitude(double sm0) { return (std::log10(sm0) - 17.72) / 1.17; }

double corner_frequency(double sdrop, double ssm0, double vs) {
  constexpr double sfac = 0.3333333333333333;
  return std::pow(sdrop / ssm0, sfac) * 4.9e6 * vs / 1000;
}

SubfaultCentre subfault_centre(const Flt& flt, const FaultInput& in, int iw, int il) {
  const double dcs = std::cos(flt.dip) * flt.subwidth;
  const double cst = std::cos(flt.strike);
  const double sst = std::sin(flt.strike);
  const double dc = (static_cast<double>(iw - 1) + 0.5) * dcs;
  const double zc = in.zflt - std::tan(flt.dip) * dc;
  const double sc = (static_cast<double>(il - 1) + 0.5) * flt.sublength;
  return {(sc * cst + in.xflt) + dc * sst, (sc * sst + in.yflt) - dc * cst, zc, dc};
}

void size_subfaults(Model& m, const FaultInput& in) {
  m.flt.sublength = in.slength / m.iflt.nl;
  m.flt.subwidth = in.dwidth / m.iflt.nw;
}

namespace {

double distance(const Hypo& h, double x, double y, double z) {
  const double xx = x - h.xh, yy = y - h.yh, zz = z - h.zh;
  return std::sqrt((xx * xx + yy * yy) + zz * zz);
}

void whole_fault(RunContext& ctx, Model& m, const FaultInput& in, double& sm0, double& fdavg) {
  fdavg = in.fdsum / m.iflt.nf;
  const double sm = m.strc.dens * m.strc.vs * m.strc.vs;
  sm0 = sm * fdavg * in.slength * in.dwidth * 1e10;
  say(ctx, {});
  say(ctx, {"  Average Slip (cm)     =", fdavg * 100});
  say(ctx, {"  Seismic Moment(dyne-cm)=", sm0});
  m.smjmw.smw = moment_magnitude(sm0);
  m.smjmw.smj = jma_magnitude(sm0);
  say(ctx, {"  Mw (by Hanks and Kanamori,1979) =", m.smjmw.smw});
  say(ctx, {"  Mj (by M.Takemura, 1990)        =", m.smjmw.smj});
  say(ctx, {});
}

void corner_frequencies(Model& m, const FaultInput& in, double sm0) {
  const double sm0avg = sm0 / m.iflt.nf;
  const double ssm0 = sm0avg / static_cast<double>(m.iflt.nd);
  for (int k = 0; k < m.iflt.nf; ++k)
    if (in.sdrop[k] != 0) m.flt.fc[k] = corner_frequency(in.sdrop[k], ssm0, m.strc.vs);
}

// Centres and rupture times; the hypocentral sub-fault is the one nearest the hypocentre,
// the lower number winning a tie.
int place_subfaults(RunContext& ctx, Model& m, const FaultInput& in) {
  int ihyp = 0;
  double dismin = 999999999999999.0;
  int k = 0;
  for (int iw = 1; iw <= m.iflt.nw; ++iw) {
    const double zc = subfault_centre(m.flt, in, iw, 1).z;
    if (zc < 0) say(ctx, {"Fault Depth is less than 0!: Dip Number=", iw});
    for (int il = 1; il <= m.iflt.nl; ++il, ++k) {
      const SubfaultCentre c = subfault_centre(m.flt, in, iw, il);
      m.flt.zs[k] = c.z;
      m.flt.xs[k] = c.x;
      m.flt.ys[k] = c.y;
      const double dis = distance(m.hypo, c.x, c.y, c.z);
      if (dis < dismin) {
        ihyp = k;
        dismin = dis;
      }
      m.flt.tdelay[k] = dis / m.flt.vr + in.delay;
    }
  }
  return ihyp;
}

void perturb_rupture_times(Model& m, FaultInput& in, int ihyp) {
  for (int k = 0; k < m.iflt.nf; ++k) {
    if (k == ihyp) continue;
    const double r = ran0(in.idumdtime);
    m.flt.tdelay[k] = m.flt.tdelay[k] + (r - 0.5) * in.dtime;
  }
}

void list_fault(RunContext& ctx, const Model& m, const FaultInput& in, double sm0, double fdavg) {
  static const Format f2300("(/,/,'Seismic Source Data:',/,'  Total Number of Sources =',I3)");
  static const Format f2305("('  Strike Angle (rd)=',F12.8,',  Dip Angle   (rd)=',F12.8)");
  static const Format f2315("('  Fault Length  (m)=',F12.3,',  Width(m)        =',F12.3)");
  static const Format f2320("('  Sub-Length    (m)=',F12.3,',  Sub-Width(m)    =',F12.3)");
  static const Format f2330("('  Avgerage Slip (m)=',F12.3,',  Seismic Moment (dyne-cm)=',E12.4)");
  static const Format f2335("('  Moment Magnitude =',F12.1,',  JMA Magnitude   =',F12.1)");
  ctx.listing.write(f2300({m.iflt.nf}));
  ctx.listing.write(f2305({m.flt.strike, m.flt.dip}));
  ctx.listing.write(f2315({in.slength, in.dwidth}));
  ctx.listing.write(f2320({m.flt.sublength, m.flt.subwidth}));
  ctx.listing.write(f2330({fdavg, sm0}));
  ctx.listing.write(f2335({m.smjmw.smw, m.smjmw.smj}));
}

// The per-sub-fault section; it leaves the magnitudes of the last sub-fault's element event
// in the shared record.
void list_subfaults(RunContext& ctx, Model& m, const FaultInput& in) {
  static const Format f2350("(/,'   Source Number   =',I4,' (',I2,',',I2,')')");
  static const Format f2360("('   Dislocation (m)=',F12.3,', Rake Ang. (rad)=',F9.5)");
  static const Format f2363("('   Element slip (m)=',F12.3,', Seismic Moment (dyne-cm)=',E12.4)");
  static const Format f2366("('   Moment Magnitude=',F12.1,',  JMA Magnitude   =',F12.1)");
  static const Format f2370("('   Source X, Y, and Z Location (m) =',3F9.1)");
  static const Format f2375("('   Stress Drop (bar), fc & fmax (Hz) =',F8.2,2F9.3)");
  static const Format f2380("('   Total Time Delay, r/Vr & delta Tr (s) =',3F9.3)");
  const double sm = m.strc.dens * m.strc.vs * m.strc.vs;
  const double snf = m.iflt.nd;
  std::string text;
  int k = 0;
  for (int iw = 1; iw <= m.iflt.nw; ++iw) {
    for (int il = 1; il <= m.iflt.nl; ++il, ++k) {
      const SubfaultCentre c = subfault_centre(m.flt, in, iw, il);
      const double dis = distance(m.hypo, c.x, c.y, c.z);
      const double sfd = m.flt.slip[k] / snf;
      const double sm0 = sm * sfd * m.flt.sublength * m.flt.subwidth * 1e10;
      m.smjmw.smw = moment_magnitude(sm0);
      m.smjmw.smj = jma_magnitude(sm0);
      const double rupture = dis / m.flt.vr;
      text.clear();
      text += f2350({k + 1, iw, il});
      text += f2360({m.flt.slip[k], m.flt.rake[k]});
      text += f2363({sfd, sm0});
      text += f2366({m.smjmw.smw, m.smjmw.smj});
      text += f2370({m.flt.xs[k], m.flt.ys[k], m.flt.zs[k]});
      text += f2375({in.sdrop[k], m.flt.fc[k], m.flt.fmax[k]});
      text += f2380({m.flt.tdelay[k], rupture, m.flt.tdelay[k] - rupture});
      ctx.listing.write(text);
    }
  }
}

}  // namespace

void build_fault_model(RunContext& ctx, Model& m, FaultInput& in) {
  double sm0 = 0, fdavg = 0;
  whole_fault(ctx, m, in, sm0, fdavg);
  corner_frequencies(m, in, sm0);
  const int ihyp = place_subfaults(ctx, m, in);
  perturb_rupture_times(m, in, ihyp);
  list_fault(ctx, m, in, sm0, fdavg);
  list_subfaults(ctx, m, in);
}

}  // namespace duvore
