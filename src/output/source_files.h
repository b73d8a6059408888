// The side files of the source functions, and the whole stage as the program runs it: its
// computing part (source/source_stage.h), then these files.
#pragma once

#include <cstdint>
#include <future>

#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/model.h"
#include "model/tables.h"
#include "source/source_stage.h"

namespace duvore {

// The console notes on the moment rates, then the side files Moment-Rate-Acc-1.csv, -2.csv,
// Moment-Rate-AccAmp-1.csv, -2.csv, Source(No.1)-phase.csv, boore-env.csv and Sato-env.csv,
// formatted side by side on a thread of their own: the returned future ends when they are
// committed (get() rethrows a failure); its destructor waits for them. `stage` must outlive the
// future.
std::future<void> write_source_files(RunContext& ctx, const Model& m, const SourceStage& stage);

// The whole stage, its files written before it returns. iseed_after, when given, receives the
// state of the phase stream after the stage's draws.
SourceFunctions source(RunContext& ctx, const Model& m, double element_smj,
                       std::int32_t* iseed_after = nullptr);

}  // namespace duvore
