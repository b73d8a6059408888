#include "source/source.h"

namespace duvore {

void source(RunContext&, Model&, Arrays&) {}

}  // namespace duvore
