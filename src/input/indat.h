// The input stage: the input file read from top to bottom, with its echo on the console and
// the opening sections of the listing. The file is read in two parts around the fault model,
// because the listing shows the fault model between them and the checks of the later lines
// use it: indat_fault up to the sub-fault table, then (after build_fault_model) indat_run.
// Stops write their messages to the transcript and throw RunStop; unreadable input throws
// fmtio::IoError.
#pragma once

#include "fmtio/list_input.h"
#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/model.h"

namespace duvore {

// Asks for the name of the input file on the console and opens it, relative to the output
// folder; continuation warnings of the reader go to the console's error stream.
fmtio::ListReader open_input(RunContext& ctx);

// The time grid, the medium, the fault's size, rupture, hypocentre and origin, and the
// sub-fault table.
void indat_fault(fmtio::ListReader& in, fmtio::Transcript& t, Scenario& s);

// The random phases, the model choices, the sign flag and the observation points, with the
// checks of the observation points against the sub-faults of the fault model.
void indat_run(fmtio::ListReader& in, fmtio::Transcript& t, Scenario& s);

}  // namespace duvore
