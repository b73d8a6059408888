// The one place where the ensemble calls the simulation library (core/simulation.h): the
// scenario, its realizations and their spectra at blocks of sites. Everything else of the
// ensemble sees only what this header declares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "ensemble/seeds.h"
#include "ensemble/sites.h"
#include "variation/rupture_variation.h"
#include "wave/comparison.h"
#include "wave/result_file.h"
#include "wave/time_step.h"

namespace duvore::ensemble {

// What the ensemble needs to know of a scenario.
struct ScenarioFacts {
  Seeds seeds;                             // the input file's states of the two streams
  std::int64_t draws_per_realization = 1;  // B (see seeds.h)
  int nom = 0;                             // frequencies
  double dom = 0;                          // angular-frequency step (rad/s)
  // The time grid as the run listing prints it, from which duvore-wave takes the time step
  // (none when the listing's fields would overflow).
  std::optional<wave::ListingGrid> listing;
  int subfaults = 0;
  double moment_magnitude = 0;  // Mw of the whole fault
  gmpe::FaultPlane plane;
  double xh = 0, yh = 0, zh = 0;  // hypocentre (m)
  std::vector<Site> observation_points;
  wave::GmpeScenario gmpe;  // what the ground-motion models take from the scenario
  // A fault of one sub-fault with the Sato envelope: the source functions depend on the point
  // (the envelope takes the distance from the hypocentre), so each site gets its own.
  bool sources_per_site = false;
  // Observation points an input file of the scenario may hold: 1 with the Sato envelope
  // (the program stops for several), else 51.
  int input_points = 51;
};

// A realization's rupture, for ruptures.csv.
struct RuptureRow {
  double xh = 0, yh = 0, zh = 0;  // hypocentre (m)
  double mw = 0;
  double stress_factor = 1;
  variation::SlipStatistics slip;
};

// A realization: the fault model with its rupture times and, unless they depend on the site,
// both sets of source functions, computed once for all its blocks.
class Realization;
struct RealizationDeleter {
  void operator()(Realization* r) const;
};
using RealizationPtr = std::unique_ptr<Realization, RealizationDeleter>;

class Simulation {
 public:
  // Reads and checks the scenario with the program's rules. Throws Failure: input (status 2)
  // with the program's message for a missing or malformed file, stopped (status 1) for a stop
  // of the program's own. Reader warnings go to `warnings`.
  // `vary` names what of the rupture varies between realizations (nothing by default), with
  // the stress-drop factor's sigma of ln.
  Simulation(const std::string& input_file, std::ostream& warnings,
             const variation::Choice& vary = {},
             double stress_sigma_ln = variation::default_stress_sigma_ln);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  const ScenarioFacts& facts() const { return facts_; }

  // Stops (Failure, stopped) for a site at the centre of a sub-fault with slip, or so far away
  // that its distance is not finite, as the program stops for such an observation point.
  void check_sites(std::span<const Site> sites) const;

  // Realization r with the states `seeds` of its two streams: its rupture (varied as asked),
  // fault model and source functions.
  RealizationPtr realize(int r, const Seeds& seeds) const;

  // Realization r's rupture, computed alone (no source functions).
  RuptureRow rupture(int r, const Seeds& seeds) const;

  // Realization r as an input file of duvore2013 with the given sites as its observation
  // points (at most facts().input_points) and `comments` in its heading lines: the program
  // gives that realization's spectra at those points. Throws Failure (failed) if the file
  // cannot hold the realization's phase state.
  std::string input_file_text(int r, const Seeds& seeds, std::span<const Site> sites,
                              const std::vector<std::string>& comments) const;

  // The spectra of the sites as a result file of this realization holds them, read the way
  // duvore-wave reads them: the ordinary convention (SignConvention::minus_iwt), five
  // significant digits, dom with six decimals. Point i is sites[i].
  wave::ResultSpectra spectra(const Realization& realization, std::span<const Site> sites) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  ScenarioFacts facts_;
};

}  // namespace duvore::ensemble
