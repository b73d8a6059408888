// The identity of this build of duvore-ensemble: the project's version and the source revision
// it was built from (cmake/build_identity.cmake), written into run.json and part files.
#pragma once

namespace duvore::ensemble {

const char* build_version();   // "1.0"
const char* build_revision();  // the commit, "-modified" appended for changed files; "unknown"

}  // namespace duvore::ensemble
