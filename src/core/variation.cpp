#include "core/variation.h"

#include <cmath>
#include <cstddef>

#include "core/simulation.h"
#include "fmtio/transcript.h"
#include "input/fault_model.h"
#include "input/input_checks.h"
#include "input/input_writer.h"
#include "model/derived.h"

namespace duvore {

std::uint64_t variation_key(const Scenario& s) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.model.nboore.iseed)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.fault.idumdtime)) << 32);
}

RuptureVariation::RuptureVariation(const Scenario& s, const VariationSettings& settings)
    : s_(s), settings_(settings), random_(variation_key(s)) {
  if (settings_.vary.slip) {
    const Model& m = s.model;
    slip_factor_ =
        variation::correlation_factor(variation::mai_beroza_2002(moment_magnitude(s.summary.sm0)),
                                      m.iflt.nl, m.iflt.nw, m.flt.sublength, m.flt.subwidth);
  }
}

double RuptureVariation::stress_factor(int realization) const {
  if (!settings_.vary.stress) return 1;
  return variation::stress_factor(random_, static_cast<std::uint32_t>(realization),
                                  settings_.stress_sigma_ln);
}

Scenario RuptureVariation::realization(int realization, std::int32_t idumdtime) const {
  if (!settings_.vary.any()) return with_rupture_seed(s_, idumdtime);
  const random::CounterRandom& g = random_;
  const auto r = static_cast<std::uint32_t>(realization);
  Scenario v = s_;
  Model& m = v.model;
  FaultInput& in = v.fault;
  const auto nf = static_cast<std::size_t>(m.iflt.nf);

  if (settings_.vary.hypocentre) {
    // The point at the drawn fractions, formed as the sub-fault centres are formed: the width
    // runs up-dip from the fault origin on the deepest edge.
    const variation::FaultFractions f = variation::draw_hypocentre(g, r);
    const double along = f.along_strike * in.slength;
    const double up_dip = (1 - f.down_dip) * in.dwidth;
    const double dc = up_dip * std::cos(m.flt.dip);
    m.hypo.xh = (along * std::cos(m.flt.strike) + in.xflt) + dc * std::sin(m.flt.strike);
    m.hypo.yh = (along * std::sin(m.flt.strike) + in.yflt) - dc * std::cos(m.flt.strike);
    m.hypo.zh = in.zflt - std::tan(m.flt.dip) * dc;
  }

  if (settings_.vary.slip) {
    const std::vector<double> field = variation::correlated_field(slip_factor_, m.iflt.nf, g, r);
    m.flt.slip = variation::varied_slip(s_.model.flt.slip, field, variation::slip_cov);
    // The sum as the input stage forms it, in reading order.
    in.fdsum = 0;
    for (std::size_t k = 0; k < nf; ++k) in.fdsum = in.fdsum + m.flt.slip[k];
  }

  if (settings_.vary.stress) {
    const double factor = stress_factor(realization);
    // A sub-fault with a stress drop gets its corner frequency from it; one without keeps the
    // corner frequency given, scaled as the omega-squared model scales it, fc ~ stress^(1/3).
    const double fc_factor = std::cbrt(factor);
    for (std::size_t k = 0; k < nf; ++k) {
      if (in.sdrop[k] != 0)
        in.sdrop[k] *= factor;
      else
        m.flt.fc[k] *= fc_factor;
    }
  }

  in.idumdtime = idumdtime;
  v.summary = build_fault_model(m, in).summary;
  fmtio::SilentTranscript silent;
  check_fault_model(silent, m, in);
  return v;
}

std::string scenario_as_input(const Scenario& s, std::span<const Point> points,
                              std::int32_t phase_state, const std::vector<std::string>& comments) {
  return format_input(s, points, phase_state, comments);
}

RuptureFacts rupture_facts(const Scenario& s, double stress_factor) {
  RuptureFacts f;
  f.xh = s.model.hypo.xh;
  f.yh = s.model.hypo.yh;
  f.zh = s.model.hypo.zh;
  f.mw = moment_magnitude(s.summary.sm0);
  f.stress_factor = stress_factor;
  f.slip = variation::slip_statistics(s.model.flt.slip);
  return f;
}

}  // namespace duvore
