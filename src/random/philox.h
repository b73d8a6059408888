// A counter-based random generator: Philox4x32-10 (Salmon, Moraes, Dror and Shaw, 2011,
// "Parallel random numbers: as easy as 1, 2, 3", SC'11; the known answers of its reference
// implementation, Random123, are in the tests). A draw is a pure function of a 64-bit key and a
// 128-bit counter, so any number can be computed alone, on any thread or process, in any order:
// the draws of the rupture variations are keyed by (realization, purpose, index) and do not
// depend on how the realizations are spread over the work.
#pragma once

#include <array>
#include <cstdint>

namespace duvore::random {

using PhiloxCounter = std::array<std::uint32_t, 4>;
using PhiloxKey = std::array<std::uint32_t, 2>;

// The ten-round Philox bijection of the counter under the key: four independent 32-bit words.
PhiloxCounter philox4x32_10(PhiloxCounter counter, PhiloxKey key);

// What a draw is for: each purpose has counters of its own.
enum class Purpose : std::uint32_t { hypocentre = 1, slip = 2, stress = 3 };

// Draws of one stream, keyed by a 64-bit key and addressed by (realization, purpose, index).
class CounterRandom {
 public:
  explicit CounterRandom(std::uint64_t key)
      : key_{static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32)} {}

  // A uniform deviate in (0, 1): 53 bits of the words (2j, 2j + 1) of the counter
  // (realization, purpose, index / 2), j = index mod 2, plus half a unit of the last place, so
  // that neither 0 nor 1 occurs (the logarithm of Box and Muller takes it).
  double uniform(std::uint32_t realization, Purpose purpose, std::uint64_t index) const;

  // A standard normal deviate: Box and Muller's cosine form from the uniforms 2 index and
  // 2 index + 1 (the sine of the pair is not used, so every normal has its own pair).
  double normal(std::uint32_t realization, Purpose purpose, std::uint64_t index) const;

 private:
  PhiloxKey key_;
};

}  // namespace duvore::random
