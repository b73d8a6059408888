// The whole-fault summary and the source-spectra check file, which compares the theoretical
// omega-squared spectrum of the whole fault with the sums of the sub-fault source spectra.
#pragma once

#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/derived.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

void write_whole_fault(fmtio::Transcript& t, const WholeFault& w, const Model& m);
void write_source_check(RunContext& ctx, const Model& m, const SourceFunctions& a,
                        const WholeFault& w);

}  // namespace duvore
