// The synthesis at any points: the sums over the sub-faults of the Green's function times
// moment, delay, F-function and source spectra, in the fast form and in the straightforward one.
// Pure computation: no console, no listing, no files.
#pragma once

#include <functional>
#include <span>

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

// The same sums in the straightforward form, full_space_green evaluated for every frequency,
// point and sub-fault, on one thread and without output: the reference for the fast form.
void reference_sums(const Model& m, const SourceFunctions& s, std::span<const Point> points,
                    Spectra& out);

}  // namespace duvore
