// The uniform random generator of every random stream of a run.
#pragma once

#include <cstdint>

namespace duvore {

// Park and Miller's minimal standard generator x <- 16807 x mod (2^31 - 1) by Schrage's
// factorisation, with the state stored XOR-ed with 123459876. Returns a deviate in [0, 1) and
// advances the caller's state.
double ran0(std::int32_t& idum);

}  // namespace duvore
