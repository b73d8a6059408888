// The result file grfault.axyz.
#pragma once

#include "driver/arrays.h"
#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

// Conjugates the result spectra in place when isign = 1, then writes grfault.axyz.
void otdat(RunContext& ctx, const Model& m, Arrays& a);

}  // namespace duvore
