// The uniform random generator of every random stream of a run.
#pragma once

#include <cstdint>

namespace duvore {

// Park and Miller's minimal standard generator x <- 16807 x mod (2^31 - 1) by Schrage's
// factorisation, with the state stored XOR-ed with 123459876. Returns a deviate in [0, 1) and
// advances the caller's state.
double ran0(std::int32_t& idum);

// The state that `draws` calls of ran0 leave from state idum, without making them: the
// unmasked state is multiplied by 16807^draws mod (2^31 - 1), the power formed by repeated
// squaring (about 2 log2(draws) multiplications in 64 bits). Any 32-bit state is accepted, as
// ran0 accepts it: its first draw already reduces the unmasked state modulo 2^31 - 1, so for
// draws >= 1 the result is the residue of 16807^draws times that state; draws = 0 returns idum.
std::int32_t ran0_skip(std::int32_t idum, std::uint64_t draws);

}  // namespace duvore
