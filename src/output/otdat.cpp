#include "output/otdat.h"

namespace duvore {

void otdat(RunContext&, const Model&, Arrays&) {}

}  // namespace duvore
