// A scenario's rupture varied for one realization (src/variation/ holds the models and their
// sources): the hypocentre, the slips and the stress drops changed as the input file would
// give them, and the fault model rebuilt from them with the program's own rules (rupture times
// from the hypocentre at the rupture velocity, corner frequencies from the stress drops, the
// random rupture-time perturbation from the rupture-time stream at the given state). The result
// is a scenario like any other: written as an input file (input/input_writer.h), it gives the
// same run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "variation/rupture_variation.h"

namespace duvore {

struct VariationSettings {
  variation::Choice vary;
  double stress_sigma_ln = variation::default_stress_sigma_ln;
};

// What a realization's rupture is, for the table of ruptures.
struct RuptureFacts {
  double xh = 0, yh = 0, zh = 0;  // hypocentre (m)
  double mw = 0;                  // moment magnitude of the whole fault
  double stress_factor = 1;       // the factor of every stress drop (1 unless it varies)
  variation::SlipStatistics slip;
};

// The key of the variations' generator: the input file's two seeds (phase state in the low
// half, rupture-time state in the high half), so that another seed in the input gives another
// set of ruptures.
std::uint64_t variation_key(const Scenario& s);

// The realizations of a scenario's rupture. Holds what all realizations share (the Cholesky
// factor of the slip field's correlation matrix); the scenario must outlive it.
class RuptureVariation {
 public:
  // Throws std::runtime_error if the slip varies and its correlation matrix cannot be factored.
  RuptureVariation(const Scenario& s, const VariationSettings& settings);

  // Realization `realization` with the rupture-time stream at state `idumdtime`: the varied
  // scenario when the settings name anything, else the scenario with that state (as
  // with_rupture_seed). Throws RunStop for what the program stops on in its fault model.
  Scenario realization(int realization, std::int32_t idumdtime) const;

  // The stress factor a realization draws (1 when the stress drop does not vary).
  double stress_factor(int realization) const;

  const VariationSettings& settings() const { return settings_; }

 private:
  const Scenario& s_;
  VariationSettings settings_;
  random::CounterRandom random_;
  std::vector<double> slip_factor_;  // empty unless the slip varies
};

// A scenario (a realization's) as the text of an input file with `points` as its observation
// points and `phase_state` as its phase seed (input/input_writer.h, format_input; the same
// exceptions).
std::string scenario_as_input(const Scenario& s, std::span<const Point> points,
                              std::int32_t phase_state, const std::vector<std::string>& comments);

// The facts of a scenario's rupture; `stress_factor` is reported as given.
RuptureFacts rupture_facts(const Scenario& s, double stress_factor);

}  // namespace duvore
