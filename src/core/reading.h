// The reading sequence of a scenario, the one the program and the library share: the input
// file's first part up to the sub-fault table (indat_fault), the fault model built from it,
// written to the listing and checked, then the rest of the file (indat_run). The program passes
// its transcript (console echo and listing); the library's read_scenario (core/simulation.h)
// passes a silent one. Stops write their messages to the transcript and throw RunStop;
// unreadable input throws fmtio::IoError.
#pragma once

#include "fmtio/list_input.h"
#include "fmtio/transcript.h"
#include "model/model.h"

namespace duvore {

Scenario read_scenario(fmtio::ListReader& input, fmtio::Transcript& t);

}  // namespace duvore
