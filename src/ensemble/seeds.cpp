#include "ensemble/seeds.h"

#include <algorithm>
#include <stdexcept>

#include "core/simulation.h"

namespace duvore::ensemble {

std::int64_t draws_per_realization(std::int64_t phase_draws, std::int64_t rupture_draws) {
  return std::max<std::int64_t>({phase_draws, rupture_draws, 1});
}

int realization_limit(std::int64_t draws_per_realization) {
  if (draws_per_realization < 1) throw std::invalid_argument("realization_limit: need B >= 1");
  return static_cast<int>(
      std::min<std::int64_t>(generator_period / draws_per_realization, generator_period));
}

Seeds realization_seeds(const Seeds& input, int r, std::int64_t draws_per_realization) {
  if (r < 0 || r >= realization_limit(draws_per_realization))
    throw std::out_of_range("realization_seeds: realization out of range");
  const auto draws =
      static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(draws_per_realization);
  return {stream_state_after(input.phase, draws), stream_state_after(input.rupture, draws)};
}

}  // namespace duvore::ensemble
