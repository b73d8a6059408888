#include "driver/run.h"

namespace duvore {

ExitStatus run(RunContext&) { return ExitStatus::success; }

}  // namespace duvore
