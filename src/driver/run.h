// A whole run: banner, input, whole-fault summary, check file, synthesis, result file.
#pragma once

#include "driver/exit_status.h"
#include "fmtio/run_context.h"

namespace duvore {

ExitStatus run(RunContext& ctx);

}  // namespace duvore
