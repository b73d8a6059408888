#include "input/input_checks.h"

#include <cmath>

#include "driver/messages.h"

namespace duvore {

namespace {

[[noreturn]] void refuse(RunContext& ctx, std::initializer_list<fmtio::ListItem> message) {
  stop_with(ctx, {"from Indat:"}, message);
}

// Computed as the synthesis computes it, so that exactly the pairs it could not handle stop.
double distance(const Model& m, int iob, int is) {
  const double rx = m.flt.xs[is] - m.obs.xob[iob];
  const double ry = m.flt.ys[is] - m.obs.yob[iob];
  const double rz = m.flt.zs[is] - m.obs.zob[iob];
  return std::sqrt(rx * rx + ry * ry + rz * rz);
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void check_time_grid(RunContext& ctx, const Model& m) {
  const int nt = m.ntime.nt;
  if (!(m.time.dt > 0)) refuse(ctx, {" DT must be positive !!!!!! DT=", m.time.dt});
  if (!(m.time.tmin > 0)) refuse(ctx, {" Min. Period must be positive !!!!!! Tmin=", m.time.tmin});
  if (!is_power_of_two(nt) || nt < 2 || 2 * 4096 < nt)
    refuse(ctx, {" NT must be a power of two from 2 to 8192 !!!!!! NT=", nt});
  if (m.freq.nom != nt / 2)
    refuse(ctx,
           {" Min. Period must be twice Delta Time (NOM=NT/2) !!!!!! NOM,NT=", m.freq.nom, nt});
}

void check_medium(RunContext& ctx, const Strc& strc) {
  if (!(strc.dens > 0)) refuse(ctx, {" Density must be positive !!!!!! Density=", strc.dens});
  if (!(strc.vp > 0)) refuse(ctx, {" Vp must be positive !!!!!! Vp=", strc.vp});
  if (!(strc.vs > 0)) refuse(ctx, {" Vs must be positive !!!!!! Vs=", strc.vs});
}

void check_fault_counts(RunContext& ctx, const Iflt& iflt) {
  if (iflt.nl < 1 || iflt.nw < 1)
    refuse(ctx, {" Numbers of sub-fault along L and W must be 1 or more !!!!!! NL,NW=", iflt.nl,
                 iflt.nw});
  if (iflt.nd < 1) refuse(ctx, {" ND must be 1 or more !!!!!! ND=", iflt.nd});
}

void check_fault_size(RunContext& ctx, double slength, double dwidth) {
  if (!(slength > 0) || !(dwidth > 0))
    refuse(ctx, {" Fault L and W must be positive !!!!!! L,W=", slength, dwidth});
}

void check_rupture_velocity(RunContext& ctx, double vr) {
  if (!(vr > 0)) refuse(ctx, {" Vr must be positive !!!!!! Vr=", vr});
}

void check_subfault_sources(RunContext& ctx, const Model& m, const FaultInput& in) {
  for (int k = 0; k < m.iflt.nf; ++k) {
    if (m.flt.slip[k] == 0) continue;
    const int number = k + 1;
    if (in.sdrop[k] < 0)
      refuse(ctx, {" Stress drop must not be negative !!!!!! Source Number, Stress Drop=", number,
                   in.sdrop[k]});
    // A stress drop over a zero average moment gives an infinite corner frequency.
    if (!(m.flt.fc[k] > 0) || !std::isfinite(m.flt.fc[k]))
      refuse(ctx,
             {" fc must be positive and finite !!!!!! Source Number, fc=", number, m.flt.fc[k]});
    if (!(m.flt.fmax[k] > 0))
      refuse(ctx, {" fmax must be positive !!!!!! Source Number, fmax=", number, m.flt.fmax[k]});
  }
}

void check_finite_moments_and_times(RunContext& ctx, const Model& m, const FaultInput& in) {
  // Computed as the driver and the fault model compute them: a product beyond the range of a
  // double (a slip or a length many orders of magnitude off) becomes infinite there, and NaN
  // in every spectrum that carries it.
  const double sm = m.strc.dens * m.strc.vs * m.strc.vs;
  const double sm0 = sm * (in.fdsum / m.iflt.nf) * in.slength * in.dwidth * 1e10;
  if (!std::isfinite(sm0)) refuse(ctx, {" Seismic Moment is too large !!!!!! SM0=", sm0});
  for (int k = 0; k < m.iflt.nf; ++k) {
    const int number = k + 1;
    const double element =
        sm * (m.flt.slip[k] / m.iflt.nd) * m.flt.sublength * m.flt.subwidth * 1e10;
    if (!std::isfinite(element))
      refuse(ctx, {" Sub-fault Seismic Moment too large !!!!!! Source No., SM0=", number, element});
    if (!std::isfinite(m.flt.tdelay[k]))
      refuse(ctx, {" Rupture time is not finite !!!!!! Source Number, Time Delay=", number,
                   m.flt.tdelay[k]});
  }
}

void check_iterations(RunContext& ctx, int niter) {
  if (niter < 0) refuse(ctx, {" Number of iterations must not be negative !!!!!! NITER=", niter});
}

void check_green_function_choice(RunContext& ctx, int ncf) {
  if (ncf < 0 || ncf > 3) refuse(ctx, {" NCF must be 0, 1, 2 or 3 !!!!!! NCF=", ncf});
}

void check_representative_distance(RunContext& ctx, const Model& m) {
  if (m.iflt.nf > 1 && !(m.smjmw.sxdis >= 0))
    refuse(ctx, {" sXdis must not be negative !!!!!! sXdis=", m.smjmw.sxdis});
}

void check_observation_count(RunContext& ctx, int nob) {
  if (nob < 0) refuse(ctx, {" NOB must not be negative !!!!!! NOB=", nob});
}

void check_observation_points(RunContext& ctx, const Model& m) {
  for (int iob = 0; iob < m.obs.nob; ++iob)
    for (int is = 0; is < m.iflt.nf; ++is)
      if (m.flt.slip[is] != 0) {
        const double r = distance(m, iob, is);
        if (r == 0)
          refuse(ctx, {" Observation point at a sub-fault centre !!!!!! OB NUM.,Source No.=",
                       iob + 1, is + 1});
        // Coordinates far beyond any fault overflow the squares of the distance.
        if (!std::isfinite(r))
          refuse(ctx, {" Distance is not finite !!!!!! OB NUM.,Source No.=", iob + 1, is + 1});
      }
}

}  // namespace duvore
