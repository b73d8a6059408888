// The result file grfault.axyz.
#pragma once

#include <functional>

#include "fmtio/run_context.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

// Conjugates the spectra at the observation points in place when isign = 1, then writes
// grfault.axyz. Stops (RunStop, listing only) for more points than the program's capacity.
// The file replaces an earlier one only once before_replacing (if given) has returned: a run
// whose other files fail on the way keeps its earlier result file.
void otdat(RunContext& ctx, const Model& m, Spectra& a,
           const std::function<void()>& before_replacing = {});

}  // namespace duvore
