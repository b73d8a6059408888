#include "input/input_checks.h"

#include <cmath>

#include "fmtio/stop.h"
#include "model/derived.h"

namespace duvore {

namespace {

[[noreturn]] void refuse(fmtio::Transcript& t, std::initializer_list<fmtio::ListItem> message) {
  fmtio::stop_with(t, {"from Indat:"}, message);
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void check_time_grid(fmtio::Transcript& t, const Model& m) {
  const int nt = m.ntime.nt;
  if (!(m.time.dt > 0)) refuse(t, {" DT must be positive !!!!!! DT=", m.time.dt});
  if (!(m.time.tmin > 0)) refuse(t, {" Min. Period must be positive !!!!!! Tmin=", m.time.tmin});
  if (!is_power_of_two(nt) || nt < 2 || 2 * 4096 < nt)
    refuse(t, {" NT must be a power of two from 2 to 8192 !!!!!! NT=", nt});
  if (m.freq.nom != nt / 2)
    refuse(t, {" Min. Period must be twice Delta Time (NOM=NT/2) !!!!!! NOM,NT=", m.freq.nom, nt});
}

void check_medium(fmtio::Transcript& t, const Strc& strc) {
  if (!(strc.dens > 0)) refuse(t, {" Density must be positive !!!!!! Density=", strc.dens});
  if (!(strc.vp > 0)) refuse(t, {" Vp must be positive !!!!!! Vp=", strc.vp});
  if (!(strc.vs > 0)) refuse(t, {" Vs must be positive !!!!!! Vs=", strc.vs});
  if (!(strc.qp >= 0)) refuse(t, {" Qp must not be negative !!!!!! Qp=", strc.qp});
  if (!(strc.qs >= 0)) refuse(t, {" Qs must not be negative !!!!!! Qs=", strc.qs});
}

void check_fault_counts(fmtio::Transcript& t, const Iflt& iflt) {
  if (iflt.nl < 1 || iflt.nw < 1)
    refuse(t, {" Numbers of sub-fault along L and W must be 1 or more !!!!!! NL,NW=", iflt.nl,
               iflt.nw});
  if (iflt.nd < 1) refuse(t, {" ND must be 1 or more !!!!!! ND=", iflt.nd});
}

void check_fault_size(fmtio::Transcript& t, double slength, double dwidth) {
  if (!(slength > 0) || !(dwidth > 0))
    refuse(t, {" Fault L and W must be positive !!!!!! L,W=", slength, dwidth});
}

void check_rupture_velocity(fmtio::Transcript& t, double vr) {
  if (!(vr > 0)) refuse(t, {" Vr must be positive !!!!!! Vr=", vr});
}

void check_subfault_sources(fmtio::Transcript& t, const Model& m, const FaultInput& in) {
  for (int k = 0; k < m.iflt.nf; ++k) {
    if (m.flt.slip[k] == 0) continue;
    const int number = k + 1;
    if (in.sdrop[k] < 0)
      refuse(t, {" Stress drop must not be negative !!!!!! Source Number, Stress Drop=", number,
                 in.sdrop[k]});
    // A stress drop over a zero average moment gives an infinite corner frequency.
    if (!(m.flt.fc[k] > 0) || !std::isfinite(m.flt.fc[k]))
      refuse(t, {" fc must be positive and finite !!!!!! Source Number, fc=", number, m.flt.fc[k]});
    if (!(m.flt.fmax[k] > 0))
      refuse(t, {" fmax must be positive !!!!!! Source Number, fmax=", number, m.flt.fmax[k]});
  }
}

void check_finite_moments_and_times(fmtio::Transcript& t, const Model& m, const FaultInput& in) {
  // Computed as the fault model computes them: a product beyond the range of a double (a slip
  // or a length many orders of magnitude off) becomes infinite there, and NaN in every
  // spectrum that carries it.
  const double sm0 = fault_moment(rigidity(m.strc), in.fdsum / m.iflt.nf, in.slength, in.dwidth);
  if (!std::isfinite(sm0)) refuse(t, {" Seismic Moment is too large !!!!!! SM0=", sm0});
  for (int k = 0; k < m.iflt.nf; ++k) {
    const int number = k + 1;
    const double element = element_moment(m, k);
    if (!std::isfinite(element))
      refuse(t, {" Sub-fault Seismic Moment too large !!!!!! Source No., SM0=", number, element});
    if (!std::isfinite(m.flt.tdelay[k]))
      refuse(t, {" Rupture time is not finite !!!!!! Source Number, Time Delay=", number,
                 m.flt.tdelay[k]});
  }
}

void check_fault_model(fmtio::Transcript& t, const Model& m, const FaultInput& in) {
  check_subfault_sources(t, m, in);
  check_finite_moments_and_times(t, m, in);
}

void check_iterations(fmtio::Transcript& t, int niter) {
  if (niter < 0) refuse(t, {" Number of iterations must not be negative !!!!!! NITER=", niter});
}

void check_green_function_choice(fmtio::Transcript& t, int ncf) {
  if (ncf < 0 || ncf > 3) refuse(t, {" NCF must be 0, 1, 2 or 3 !!!!!! NCF=", ncf});
}

void check_representative_distance(fmtio::Transcript& t, const Model& m) {
  if (m.iflt.nf > 1 && !(m.smjmw.sxdis >= 0))
    refuse(t, {" sXdis must not be negative !!!!!! sXdis=", m.smjmw.sxdis});
}

void check_observation_count(fmtio::Transcript& t, int nob) {
  if (nob < 0) refuse(t, {" NOB must not be negative !!!!!! NOB=", nob});
}

void check_observation_points(fmtio::Transcript& t, const Model& m) {
  for (int iob = 0; iob < m.obs.nob; ++iob)
    for (int is = 0; is < m.iflt.nf; ++is)
      if (m.flt.slip[is] != 0) {
        if (at_subfault_centre(m.flt, is, m.point(iob)))
          refuse(t, {" Observation point at a sub-fault centre !!!!!! OB NUM.,Source No.=", iob + 1,
                     is + 1});
        // Coordinates far beyond any fault overflow the squares of the distance.
        if (!std::isfinite(separation(m.flt, is, m.point(iob)).rr))
          refuse(t, {" Distance is not finite !!!!!! OB NUM.,Source No.=", iob + 1, is + 1});
      }
}

}  // namespace duvore
