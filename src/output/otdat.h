// The result file grfault.axyz.
#pragma once

#include <functional>

#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

// The guard of a result: motion that no earthquake produces at an observation point (a peak
// acceleration of at least beyond_any_earthquake by least_peak_acceleration, model/derived.h),
// from a point source seen from within its sub-fault or input many orders of magnitude off,
// stops the run (RunStop, console and listing) before the result file is written. Points
// whose spectra are not finite are left to otdat's own stop.
void check_motion_of_an_earthquake(fmtio::Transcript& t, const Model& m, const Spectra& a);

// Conjugates the spectra at the observation points in place when isign = 1, then writes
// grfault.axyz. Stops (RunStop, listing only) for more points than the program's capacity.
// The file replaces an earlier one only once before_replacing (if given) has returned: a run
// whose other files fail on the way keeps its earlier result file.
void otdat(RunContext& ctx, const Model& m, Spectra& a,
           const std::function<void()>& before_replacing = {});

}  // namespace duvore
