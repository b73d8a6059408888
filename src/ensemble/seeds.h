// The seeds of realization r.
//
// A scenario draws from two random streams of the generator ran0: the phase stream (the random
// phases of every sub-fault's source functions) and the rupture stream (the perturbations of
// the rupture times). Realization 0 starts both where the input file does. Realization r starts
// each stream where realization 0's would be after r * B draws, B being the most draws one
// realization makes in either stream: at full capacity (nt = 8192, so nom = 4096; 203
// sub-faults) the phase stream draws 2 (nom + 1) numbers per sub-fault, B = 2 * 4097 * 203 =
// 1,663,382, and the rupture stream at most 202. So realizations never reuse each other's
// numbers, whatever the scenario's size. The generator's period is 2^31 - 2, so at most
// floor((2^31 - 2) / B) = 1291 realizations (0 ... 1290) fit before a stream would come round
// to realization 0's numbers again.
//
// (Seeds 1 to 999 of the input file are no substitute: the unmasked states of adjacent seeds
// differ by a few units, so their first draws differ by a few times 16807 / (2^31 - 1), and at
// full capacity hundreds of pairs of them start within one realization's draws of each other.)
#pragma once

#include <cstdint>

namespace duvore::ensemble {

// The most frequencies and sub-faults a scenario can have.
inline constexpr std::int64_t kMaxFrequencies = 4096;
inline constexpr std::int64_t kMaxSubfaults = 203;

// B: the draws one realization makes at most in either stream.
inline constexpr std::int64_t kDrawsPerRealization = 2 * (kMaxFrequencies + 1) * kMaxSubfaults;

// Realizations 0 ... kRealizationLimit - 1 are available.
inline constexpr std::int64_t kGeneratorPeriod = 2147483646;
inline constexpr int kRealizationLimit = static_cast<int>(kGeneratorPeriod / kDrawsPerRealization);

struct Seeds {
  std::int32_t phase = 0;    // state of the phase stream
  std::int32_t rupture = 0;  // state of the rupture-time stream
};

// The states of realization r (0 <= r < kRealizationLimit) from the input file's states:
// ran0_skip of each by r * B.
Seeds realization_seeds(const Seeds& input, int r);

}  // namespace duvore::ensemble
