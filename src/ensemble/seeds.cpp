#include "ensemble/seeds.h"

#include <stdexcept>

#include "source/ran0.h"

namespace duvore::ensemble {

static_assert(kDrawsPerRealization == 1663382);
static_assert(kRealizationLimit == 1291);

Seeds realization_seeds(const Seeds& input, int r) {
  if (r < 0 || r >= kRealizationLimit)
    throw std::out_of_range("realization_seeds: realization out of range");
  const auto draws = static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(kDrawsPerRealization);
  return {ran0_skip(input.phase, draws), ran0_skip(input.rupture, draws)};
}

}  // namespace duvore::ensemble
