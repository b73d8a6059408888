// The moment-rate synthesis: two stochastic source time functions per sub-fault.
#pragma once

#include "driver/arrays.h"
#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

// Fills a.frate and a.rate (allocated for nom, nf) for every sub-fault and both sets, advances
// m.nboore.iseed, writes the progress lines and the side files of the stage.
void source(RunContext& ctx, Model& m, Arrays& a);

}  // namespace duvore
