// The simulation core as a library: a scenario read from an input file, the source functions of
// its sub-faults for given seeds, and three-component spectra at any list of points, all in
// memory. Nothing here writes a file or the console; progress comes through optional callbacks.
// The program duvore2013 runs the same stages and writes what they return.
//
//   std::ostringstream warnings;
//   const duvore::Scenario s = duvore::read_scenario("varnak2x-in.csv", warnings);
//   const duvore::SourceFunctions f =
//       duvore::compute_source_functions(s, s.model.nboore.iseed, s.model.point(0));
//   const std::vector<duvore::Point> points = {{15000, 5000, 0}, {20000, 20000, 0}};
//   const duvore::Spectra g = duvore::compute_spectra(s, f, points);
//   // g.gx(k, i, 0): x spectrum at points[i], angular frequency k * s.model.freq.dom, k = 1 ...
//   nom
//
// Spectra follow the program's convention: a delay T multiplies a spectrum by exp(+i omega T).
// The result file holds their complex conjugates when the input's sign flag is 1.
//
// Determinism: the numbers depend only on the scenario, the two seeds and the point itself; not
// on the thread count (OMP_NUM_THREADS), not on the other points of a call, not on a point's
// place in the list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>

#include "green/synthesize.h"
#include "model/model.h"
#include "model/tables.h"
#include "source/source.h"

namespace duvore {

// Reads and checks a scenario with the program's reading rules and checks, and builds its fault
// model with the input file's rupture-time seed. Throws fmtio::IoError for a missing or
// malformed file (the program's exit status 2) and RunStop for the program's own stops (exit
// status 1), each with the program's message in what(). Warnings of the reader (a read
// continued on the next line) go to `warnings`.
Scenario read_scenario(const std::filesystem::path& input_file, std::ostream& warnings);

// The scenario's fault model rebuilt with rupture-time perturbations drawn from the rupture-time
// stream at state `idumdtime` (the input file's seed gives the scenario itself).
Scenario with_rupture_seed(const Scenario& s, std::int32_t idumdtime);

// Number of draws the fault model takes from the rupture-time stream (one per sub-fault but the
// hypocentral one), and the source functions from the phase stream (2 (nom + 1) per computed
// sub-fault): how far apart two realizations' streams must start to share no number.
long long rupture_draws(const Scenario& s);
long long phase_draws(const Scenario& s);

// The state of a random stream (the phase or the rupture-time stream) after `draws` draws from
// state `state`, found without making them: where a later realization's streams start.
std::int32_t stream_state_after(std::int32_t state, std::uint64_t draws);

// Both sets of source functions of every sub-fault, drawing the phases from the phase stream at
// state `iseed` (s.model.nboore.iseed is the input file's). `sato_point` matters only for the
// Sato envelope of a fault of one sub-fault, which takes its distance from the hypocentre (the
// program passes observation point 1). Throws RunStop for what the program stops on before the
// source functions.
SourceFunctions compute_source_functions(const Scenario& s, std::int32_t iseed,
                                         const Point& sato_point,
                                         const SourceProgress& progress = {});

// Three-component acceleration spectra at every point (any number; memory grows with the
// points asked for). gx, gy, gz(k, i, 0) hold point i at k = 1 ... nom.
Spectra compute_spectra(const Scenario& s, const SourceFunctions& f, std::span<const Point> points,
                        const FrequencyProgress& progress = {});

}  // namespace duvore
