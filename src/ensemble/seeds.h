// The seeds of realization r.
//
// A scenario draws from two random streams of the generator ran0: the phase stream (the random
// phases of the sub-faults' source functions: 2 (nom + 1) draws per computed sub-fault) and the
// rupture stream (the perturbations of the rupture times: one draw per sub-fault but the
// hypocentral one). Realization 0 starts both streams at the input file's seeds, so that it is
// the run of duvore2013. Realization r starts each stream where realization 0's would be after
// r * B draws, B being the most draws one realization of the scenario makes in either stream
// (the phase stream's but for a degenerate grid): realizations never share a number. At full
// capacity (nom = 4096, 203 sub-faults) B = 2 * 4097 * 203 = 1,663,382. The generator's period
// is 2^31 - 2, so floor((2^31 - 2) / B) realizations (1291 at full capacity, 16,376 for the
// shipped example) fit before a stream would come round to realization 0's numbers again.
//
// (Seeds 1 to 999 of the input file are no substitute: the unmasked states of adjacent seeds
// differ by a few units, so their first draws differ by a few times 16807 / (2^31 - 1), and at
// full capacity 777 of the pairs among them start within B draws of each other.)
#pragma once

#include <cstdint>

namespace duvore::ensemble {

inline constexpr std::int64_t generator_period = 2147483646;  // 2^31 - 2

struct Seeds {
  std::int32_t phase = 0;    // state of the phase stream
  std::int32_t rupture = 0;  // state of the rupture-time stream
};

// B from the draws of one realization in each stream (at least 1).
std::int64_t draws_per_realization(std::int64_t phase_draws, std::int64_t rupture_draws);

// How many realizations (0 ... limit - 1) fit in the generator's period with budget B.
int realization_limit(std::int64_t draws_per_realization);

// The states of realization r (0 <= r < realization_limit(b)) from the input file's states:
// each stream's state r * b draws on (core's stream_state_after).
Seeds realization_seeds(const Seeds& input, int r, std::int64_t draws_per_realization);

}  // namespace duvore::ensemble
