#include "ensemble/build_identity.h"

#ifndef DUVORE_VERSION
#define DUVORE_VERSION "unknown"
#endif
#ifndef DUVORE_REVISION
#define DUVORE_REVISION "unknown"
#endif

namespace duvore::ensemble {

const char* build_version() { return DUVORE_VERSION; }
const char* build_revision() { return DUVORE_REVISION; }

}  // namespace duvore::ensemble
