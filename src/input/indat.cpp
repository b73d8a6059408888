#include "input/indat.h"

namespace duvore {

void indat(RunContext&, Model&, Arrays&) {}

}  // namespace duvore
