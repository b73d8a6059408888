// The moment-rate synthesis: two stochastic source time functions per sub-fault, computed in
// memory. The side files and progress lines of the program are written from what this returns.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fmtio/transcript.h"
#include "model/model.h"
#include "model/tables.h"
#include "source/envelope.h"
#include "source/synthesis.h"

namespace duvore {

// What the side files show of the computation, beyond the source functions themselves.
struct SourceDetails {
  int computed = 0;                 // sub-faults computed; in same-phase mode the others copy 1
  BooreWindow boore;                // the Boore window of the last computed sub-fault
  std::vector<PhaseRecord> phases;  // the random phases of sub-fault 1, set 1
  std::vector<double> bos;          // the theoretical spectrum of the last computed sub-fault
  std::int32_t iseed = 0;           // the phase stream after its draws
};

// Called once per sub-fault (0-based), in order, as the sub-faults complete; computed is false
// for the sub-faults that copy sub-fault 1 in same-phase mode.
using SourceProgress = std::function<void(int is, bool computed)>;

// Stops (RunStop, with its message to the transcript) for counts beyond the program's tables
// and, in same-phase mode, for a sub-fault 1 without a source to copy (no slip and no corner
// frequency or fmax). The source functions make the same checks silently before any work.
void check_source_functions(fmtio::Transcript& t, const Model& m);

// The Sato envelope the sub-faults share: for a fault of one sub-fault from its element event's
// Mj and the distance from the hypocentre to `point` (observation point 1 in the program), for
// several sub-faults from the representative values of the input file.
SatoEnvelope shared_sato_envelope(const Model& m, double element_smj, const Point& point);

// Both sets of every sub-fault (frate and rate, sized here), drawing the phases from the stream
// at state `iseed`: 2 (nom + 1) draws per computed sub-fault, sub-faults in order, set 1 before
// set 2. The numbers do not depend on the thread count. `details`, when given, receives what
// the side files show.
SourceFunctions source_functions(const Model& m, const SatoEnvelope& sato, std::int32_t iseed,
                                 const SourceProgress& progress = {},
                                 SourceDetails* details = nullptr);

}  // namespace duvore
