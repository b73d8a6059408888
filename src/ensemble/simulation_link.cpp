#include "ensemble/simulation_link.h"

#include <cmath>
#include <complex>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "core/simulation.h"
#include "core/variation.h"
#include "ensemble/measures.h"
#include "fmtio/failure.h"
#include "fmtio/io_error.h"
#include "fmtio/printf.h"
#include "fmtio/stop.h"
#include "model/derived.h"
#include "model/parallel.h"

namespace duvore::ensemble {

namespace {

// A stop's message records on one line: " from Indat:\n NF.GT.MFL !!!!!!\n" becomes
// "from Indat: NF.GT.MFL !!!!!!".
std::string one_line(const std::string& records) {
  std::string out;
  bool blank = true;
  for (char c : records) {
    const bool space = c == ' ' || c == '\n' || c == '\r';
    if (space) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

Point point_of(const Site& s) { return {s.x, s.y, s.z}; }

}  // namespace

struct Simulation::State {
  std::string input_file;
  Scenario scenario;
  std::unique_ptr<RuptureVariation> variation;  // refers to `scenario`
};

class Realization {
 public:
  Scenario scenario;  // with the realization's rupture times
  std::int32_t phase_seed = 0;
  SourceFunctions sources;  // empty when they depend on the site
};

void RealizationDeleter::operator()(Realization* r) const { delete r; }

Simulation::Simulation(const std::string& input_file, std::ostream& warnings,
                       const variation::Choice& vary, double stress_sigma_ln)
    : state_(std::make_unique<State>()) {
  state_->input_file = input_file;
  try {
    state_->scenario = read_scenario(input_file, warnings);
  } catch (const RunStop& e) {
    throw Failure(ExitStatus::stopped,
                  input_file + ": the simulation stops: " + one_line(e.what()));
  }
  const Scenario& s = state_->scenario;
  const Model& m = s.model;
  ScenarioFacts& f = facts_;
  f.seeds = {m.nboore.iseed, s.fault.idumdtime};
  f.draws_per_realization = draws_per_realization(phase_draws(s), rupture_draws(s));
  f.nom = m.freq.nom;
  f.dom = m.freq.dom;
  f.listing = as_listing_grid(m.ntime.nt, m.time.dt, m.freq.nom, m.freq.dom);
  f.subfaults = m.iflt.nf;
  f.moment_magnitude = moment_magnitude(s.summary.sm0);
  f.plane = {s.fault.xflt, s.fault.yflt,    s.fault.zflt,  m.flt.strike,
             m.flt.dip,    s.fault.slength, s.fault.dwidth};
  f.xh = m.hypo.xh;
  f.yh = m.hypo.yh;
  f.zh = m.hypo.zh;
  f.observation_points =
      observation_sites(std::vector<double>(m.obs.xob.begin(), m.obs.xob.begin() + m.obs.nob),
                        std::vector<double>(m.obs.yob.begin(), m.obs.yob.begin() + m.obs.nob),
                        std::vector<double>(m.obs.zob.begin(), m.obs.zob.begin() + m.obs.nob));
  // Only the Sato envelope (NEF other than 1) of a single sub-fault looks at the point.
  f.sources_per_site = m.iflt.nf == 1 && m.iflt.nef != 1;
  f.gmpe = wave::gmpe_scenario(s);
  f.input_points = m.iflt.nef == 2 ? 1 : Capacities::mob;
  try {
    state_->variation =
        std::make_unique<RuptureVariation>(s, VariationSettings{vary, stress_sigma_ln});
  } catch (const std::runtime_error& e) {
    throw Failure(ExitStatus::stopped, input_file + ": " + e.what());
  }
}

Simulation::~Simulation() = default;

void Simulation::check_sites(std::span<const Site> sites) const {
  const Model& m = state_->scenario.model;
  for (const Site& site : sites)
    for (int is = 0; is < m.iflt.nf; ++is) {
      if (m.flt.slip[static_cast<std::size_t>(is)] == 0) continue;
      // As the program checks its observation points.
      if (at_subfault_centre(m.flt, is, point_of(site)))
        throw Failure(ExitStatus::stopped, "site " + site.name + " is at the centre of sub-fault " +
                                               std::to_string(is + 1) + ", which has slip");
      if (!std::isfinite(separation(m.flt, is, point_of(site)).rr))
        throw Failure(ExitStatus::stopped, "site " + site.name + ": its distance to sub-fault " +
                                               std::to_string(is + 1) + " is not finite");
    }
}

RealizationPtr Simulation::realize(int realization, const Seeds& seeds) const {
  RealizationPtr r(new Realization);
  try {
    r->scenario = state_->variation->realization(realization, seeds.rupture);
    r->phase_seed = seeds.phase;
    if (!facts_.sources_per_site)
      r->sources = compute_source_functions(r->scenario, seeds.phase, r->scenario.model.point(0));
  } catch (const RunStop& e) {
    throw Failure(ExitStatus::stopped,
                  state_->input_file + ": the simulation stops: " + one_line(e.what()));
  }
  return r;
}

RuptureRow Simulation::rupture(int r, const Seeds& seeds) const {
  try {
    const Scenario v = state_->variation->realization(r, seeds.rupture);
    const RuptureFacts f = rupture_facts(v, state_->variation->stress_factor(r));
    return {f.xh, f.yh, f.zh, f.mw, f.stress_factor, f.slip};
  } catch (const RunStop& e) {
    throw Failure(ExitStatus::stopped,
                  state_->input_file + ": the simulation stops: " + one_line(e.what()));
  }
}

std::string Simulation::input_file_text(int r, const Seeds& seeds, std::span<const Site> sites,
                                        const std::vector<std::string>& comments) const {
  std::vector<Point> points(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) points[i] = point_of(sites[i]);
  try {
    return scenario_as_input(state_->variation->realization(r, seeds.rupture), points, seeds.phase,
                             comments);
  } catch (const RunStop& e) {
    throw Failure(ExitStatus::stopped,
                  state_->input_file + ": the simulation stops: " + one_line(e.what()));
  } catch (const std::invalid_argument& e) {
    throw Failure(ExitStatus::output, "realization " + std::to_string(r) +
                                          " cannot be written as an input file: " + e.what());
  }
}

wave::ResultSpectra Simulation::spectra(const Realization& realization,
                                        std::span<const Site> sites) const {
  const Scenario& s = realization.scenario;
  const int n = static_cast<int>(sites.size());
  std::vector<Point> points(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) points[i] = point_of(sites[i]);
  Spectra g;
  try {
    if (!facts_.sources_per_site) {
      g = compute_spectra(s, realization.sources, points);
    } else {
      // Each site with the source functions of its own envelope, as a one-point run gives them.
      g.allocate_spectra(s.model.freq.nom, n);
      for (int i = 0; i < n; ++i) {
        const SourceFunctions f = compute_source_functions(s, realization.phase_seed,
                                                           points[static_cast<std::size_t>(i)]);
        const Spectra one = compute_spectra(s, f, std::span<const Point>(&points[i], 1));
        for (int k = 0; k <= s.model.freq.nom; ++k) {
          g.gx(k, i, 0) = one.gx(k, 0, 0);
          g.gy(k, i, 0) = one.gy(k, 0, 0);
          g.gz(k, i, 0) = one.gz(k, 0, 0);
        }
      }
    }
  } catch (const RunStop& e) {
    throw Failure(ExitStatus::stopped,
                  state_->input_file + ": the simulation stops: " + one_line(e.what()));
  }

  // Motion no earthquake produces stops the run, as it stops the program.
  for (int i = 0; i < n; ++i) {
    const double least = least_peak_acceleration(s.model.freq, g, i);
    if (std::isfinite(least) && least > beyond_any_earthquake) {
      const std::string pga = fmtio::printf_string("%.3g", least);
      throw Failure(ExitStatus::stopped, "site " + sites[static_cast<std::size_t>(i)].name +
                                             ": motion beyond any earthquake (PGA at least " +
                                             fmtio::printf_string("%.3g", least) +
                                             " m/s2): the simulation stops");
    }
  }

  // The program's convention has a delay as exp(+i omega T); the ordinary one is its conjugate.
  wave::ResultSpectra r;
  r.dom = as_result_dom(s.model.freq.dom);
  r.iom1 = s.model.freq.iom1;
  r.nom = s.model.freq.nom;
  r.nob = n;
  r.spectra.resize(sites.size());
  const int nk = r.nom - r.iom1 + 1;
  std::exception_ptr failure;
  std::mutex failure_mutex;
  DUVORE_OMP("omp parallel for schedule(static)")
  for (int i = 0; i < n; ++i) {
    try {
      auto& point = r.spectra[static_cast<std::size_t>(i)];
      point.resize(static_cast<std::size_t>(nk > 0 ? nk : 0));
      for (int k = r.iom1; k <= r.nom; ++k) {
        const cplx v[3] = {g.gx(k, i, 0), g.gy(k, i, 0), g.gz(k, i, 0)};
        for (int c = 0; c < 3; ++c)
          point[static_cast<std::size_t>(k - r.iom1)][static_cast<std::size_t>(c)] = {
              as_result_value(v[c].real()), as_result_value(-v[c].imag())};
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  return r;
}

}  // namespace duvore::ensemble
