// A whole run: banner, input, whole-fault summary, check file, synthesis, result file.
#pragma once

#include "fmtio/failure.h"
#include "fmtio/run_context.h"

namespace duvore {

ExitStatus run(RunContext& ctx);

}  // namespace duvore
