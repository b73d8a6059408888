// The synthesis at observation points: the sums over the sub-faults of the Green's function
// times moment, delay, F-function and source spectra.
#pragma once

#include <functional>
#include <span>

#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

// Called with a range of frequency indices first ... last, in increasing order over the calls,
// as the frequencies start; together the calls cover iom1 ... nom once.
using FrequencyProgress = std::function<void(int first, int last)>;

// The spectra (k = 1 ... nom) at every point of `points` into out (allocated by the caller for
// nom and points.size(); element k = 0 is left as it is). Each point's spectra are the same
// numbers whatever else is in the list and wherever it stands; the frequencies run on several
// threads with the same numbers. No output.
void synthesize(const Model& m, const SourceFunctions& s, std::span<const Point> points,
                Spectra& out, const FrequencyProgress& progress = {});

// The synthesis as the program runs it at the observation points of the input file: the
// capacity stops (listing only), the listing header of the radiation coefficients, and one
// progress line per frequency on the console.
void hkqvw(RunContext& ctx, const Model& m, const SourceFunctions& s, Spectra& out);

// The same sums in the straightforward form, full_space_green evaluated for every frequency,
// point and sub-fault, on one thread and without output: the reference for the fast form.
void reference_sums(const Model& m, const SourceFunctions& s, std::span<const Point> points,
                    Spectra& out);

}  // namespace duvore
