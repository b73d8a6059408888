#include "green/hkqvw.h"

namespace duvore {

void hkqvw(RunContext&, const Model&, Arrays&) {}

}  // namespace duvore
