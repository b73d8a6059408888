// One run of duvore-ensemble on one process of the job.
#pragma once

#include <ostream>

#include "ensemble/comm.h"
#include "ensemble/options.h"
#include "fmtio/failure.h"

namespace duvore::ensemble {

// Runs the ensemble of `options` as process comm.rank() of comm.size(): every process reads
// the scenario and the sites; rank 0 checks the output folder and finds the tasks still to do;
// each process computes its share (share_of_rank) and rank 0 commits every result, reports
// progress on `out` and writes the outputs. Messages go to `err`. Returns the exit status of
// this process; a failed task on a job of several processes ends the whole job (Comm::abort).
ExitStatus run_ensemble(const Options& options, Comm& comm, std::ostream& out, std::ostream& err);

}  // namespace duvore::ensemble
