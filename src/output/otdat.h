// The result file grfault.axyz.
#pragma once

#include "fmtio/run_context.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

// Conjugates the spectra at the observation points in place when isign = 1, then writes
// grfault.axyz. Stops (RunStop, listing only) for more points than the program's capacity.
void otdat(RunContext& ctx, const Model& m, Spectra& a);

}  // namespace duvore
