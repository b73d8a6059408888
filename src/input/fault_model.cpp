#include "input/fault_model.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "fmtio/format.h"
#include "model/derived.h"
#include "random/ran0.h"

namespace duvore {

using fmtio::Format;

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

Point centre_of(const Model& m, int k) {
  const auto i = static_cast<std::size_t>(k);
  return {m.flt.xs[i], m.flt.ys[i], m.flt.zs[i]};
}

void corner_frequencies(Model& m, const FaultInput& in, double sm0) {
  const double sm0avg = sm0 / m.iflt.nf;
  const double ssm0 = sm0avg / static_cast<double>(m.iflt.nd);
  for (int k = 0; k < m.iflt.nf; ++k)
    if (in.sdrop[k] != 0) m.flt.fc[k] = corner_frequency(in.sdrop[k], ssm0, m.strc.vs);
}

// Centres and rupture times; the hypocentral sub-fault is the one nearest the hypocentre,
// the lower number winning a tie.
int place_subfaults(Model& m, const FaultInput& in) {
  int ihyp = 0;
  double dismin = 999999999999999.0;
  int k = 0;
  for (int iw = 1; iw <= m.iflt.nw; ++iw) {
    for (int il = 1; il <= m.iflt.nl; ++il, ++k) {
      const SubfaultCentre c = subfault_centre(m.flt, in, iw, il);
      m.flt.zs[k] = c.z;
      m.flt.xs[k] = c.x;
      m.flt.ys[k] = c.y;
      const double dis = hypocentral_distance(m.hypo, {c.x, c.y, c.z});
      if (dis < dismin) {
        ihyp = k;
        dismin = dis;
      }
      m.flt.tdelay[k] = dis / m.flt.vr + in.delay;
    }
  }
  return ihyp;
}

void perturb_rupture_times(Model& m, const FaultInput& in, int ihyp, std::int32_t& idumdtime) {
  for (int k = 0; k < m.iflt.nf; ++k) {
    if (k == ihyp) continue;
    const double r = ran0(idumdtime);
    m.flt.tdelay[k] = m.flt.tdelay[k] + (r - 0.5) * in.dtime;
  }
}

void list_fault(fmtio::Transcript& t, const Model& m, const FaultInput& in,
                const FaultSummary& summary) {
  static const Format f2300("(/,/,'Seismic Source Data:',/,'  Total Number of Sources =',I3)");
  static const Format f2305("('  Strike Angle (rd)=',F12.8,',  Dip Angle   (rd)=',F12.8)");
  static const Format f2315("('  Fault Length  (m)=',F12.3,',  Width(m)        =',F12.3)");
  static const Format f2320("('  Sub-Length    (m)=',F12.3,',  Sub-Width(m)    =',F12.3)");
  static const Format f2330("('  Avgerage Slip (m)=',F12.3,',  Seismic Moment (dyne-cm)=',E12.4)");
  static const Format f2335("('  Moment Magnitude =',F12.1,',  JMA Magnitude   =',F12.1)");
  t.listing(f2300({m.iflt.nf}));
  t.listing(f2305({m.flt.strike, m.flt.dip}));
  t.listing(f2315({in.slength, in.dwidth}));
  t.listing(f2320({m.flt.sublength, m.flt.subwidth}));
  t.listing(f2330({summary.fdavg, summary.sm0}));
  t.listing(f2335({m.smjmw.smw, m.smjmw.smj}));
}

void list_subfaults(fmtio::Transcript& t, const Model& m, const FaultInput& in) {
  static const Format f2350("(/,'   Source Number   =',I4,' (',I2,',',I2,')')");
  static const Format f2360("('   Dislocation (m)=',F12.3,', Rake Ang. (rad)=',F9.5)");
  static const Format f2363("('   Element slip (m)=',F12.3,', Seismic Moment (dyne-cm)=',E12.4)");
  static const Format f2366("('   Moment Magnitude=',F12.1,',  JMA Magnitude   =',F12.1)");
  static const Format f2370("('   Source X, Y, and Z Location (m) =',3F9.1)");
  static const Format f2375("('   Stress Drop (bar), fc & fmax (Hz) =',F8.2,2F9.3)");
  static const Format f2380("('   Total Time Delay, r/Vr & delta Tr (s) =',3F9.3)");
  const double snf = m.iflt.nd;
  std::string text;
  int k = 0;
  for (int iw = 1; iw <= m.iflt.nw; ++iw) {
    for (int il = 1; il <= m.iflt.nl; ++il, ++k) {
      const double dis = hypocentral_distance(m.hypo, centre_of(m, k));
      const double sfd = m.flt.slip[k] / snf;
      const double sm0 = element_moment(m, k);
      const double rupture = dis / m.flt.vr;
      text.clear();
      text += f2350({k + 1, iw, il});
      text += f2360({m.flt.slip[k], m.flt.rake[k]});
      text += f2363({sfd, sm0});
      text += f2366({moment_magnitude(sm0), jma_magnitude(sm0)});
      text += f2370({m.flt.xs[k], m.flt.ys[k], m.flt.zs[k]});
      text += f2375({in.sdrop[k], m.flt.fc[k], m.flt.fmax[k]});
      text += f2380({m.flt.tdelay[k], rupture, m.flt.tdelay[k] - rupture});
      t.listing(text);
    }
  }
}

}  // namespace

FaultModel build_fault_model(Model& m, const FaultInput& in) {
  FaultModel result;
  FaultSummary& s = result.summary;
  s.fdavg = in.fdsum / m.iflt.nf;
  s.sm0 = fault_moment(rigidity(m.strc), s.fdavg, in.slength, in.dwidth);
  m.smjmw.smw = moment_magnitude(s.sm0);
  m.smjmw.smj = jma_magnitude(s.sm0);
  corner_frequencies(m, in, s.sm0);
  s.ihyp = place_subfaults(m, in);
  result.idumdtime = in.idumdtime;
  perturb_rupture_times(m, in, s.ihyp, result.idumdtime);
  const double last = element_moment(m, m.iflt.nf - 1);
  s.element_smw = moment_magnitude(last);
  s.element_smj = jma_magnitude(last);
  return result;
}

void write_fault_model(fmtio::Transcript& t, const Model& m, const FaultInput& in,
                       const FaultSummary& summary) {
  t.say({});
  t.say({"  Average Slip (cm)     =", summary.fdavg * 100});
  t.say({"  Seismic Moment(dyne-cm)=", summary.sm0});
  t.say({"  Mw (by Hanks and Kanamori,1979) =", m.smjmw.smw});
  t.say({"  Mj (by M.Takemura, 1990)        =", m.smjmw.smj});
  t.say({});
  for (int iw = 1; iw <= m.iflt.nw; ++iw)
    if (subfault_centre(m.flt, in, iw, 1).z < 0)
      t.say({"Fault Depth is less than 0!: Dip Number=", iw});
  list_fault(t, m, in, summary);
  list_subfaults(t, m, in);
}

}  // namespace duvore
