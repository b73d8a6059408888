// The synthesis at observation points.
#pragma once

#include "driver/arrays.h"
#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

// Sums the contributions of every sub-fault into a.gx, a.gy, a.gz (k = 1 ... nom for every
// observation point), with the listing header and one progress line per frequency.
void hkqvw(RunContext& ctx, const Model& m, Arrays& a);

// The same sums in the straightforward form, full_space_green evaluated for every frequency,
// point and sub-fault, on one thread and without output: the reference for the fast form.
void reference_sums(const Model& m, Arrays& a);

}  // namespace duvore
