#include "random/philox.h"

#include <cmath>

namespace duvore::random {

namespace {

constexpr std::uint32_t multiplier0 = 0xD2511F53U;
constexpr std::uint32_t multiplier1 = 0xCD9E8D57U;
constexpr std::uint32_t weyl0 = 0x9E3779B9U;  // golden ratio
constexpr std::uint32_t weyl1 = 0xBB67AE85U;  // sqrt(3) - 1

PhiloxCounter round(const PhiloxCounter& c, const PhiloxKey& k) {
  const std::uint64_t p0 = static_cast<std::uint64_t>(multiplier0) * c[0];
  const std::uint64_t p1 = static_cast<std::uint64_t>(multiplier1) * c[2];
  const auto hi0 = static_cast<std::uint32_t>(p0 >> 32);
  const auto lo0 = static_cast<std::uint32_t>(p0);
  const auto hi1 = static_cast<std::uint32_t>(p1 >> 32);
  const auto lo1 = static_cast<std::uint32_t>(p1);
  return {hi1 ^ c[1] ^ k[0], lo1, hi0 ^ c[3] ^ k[1], lo0};
}

}  // namespace

PhiloxCounter philox4x32_10(PhiloxCounter counter, PhiloxKey key) {
  counter = round(counter, key);
  for (int r = 1; r < 10; ++r) {
    key[0] += weyl0;
    key[1] += weyl1;
    counter = round(counter, key);
  }
  return counter;
}

double CounterRandom::uniform(std::uint32_t realization, Purpose purpose,
                              std::uint64_t index) const {
  const std::uint64_t block = index / 2;
  const PhiloxCounter words =
      philox4x32_10({realization, static_cast<std::uint32_t>(purpose),
                     static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(block >> 32)},
                    key_);
  const std::size_t j = 2 * static_cast<std::size_t>(index % 2);
  const std::uint64_t bits = (static_cast<std::uint64_t>(words[j]) << 21) ^
                             (static_cast<std::uint64_t>(words[j + 1]) >> 11);
  // bits < 2^53: (bits + 0.5) / 2^53 lies in (0, 1), exactly representable.
  return (static_cast<double>(bits) + 0.5) * 0x1p-53;
}

double CounterRandom::normal(std::uint32_t realization, Purpose purpose,
                             std::uint64_t index) const {
  const double u1 = uniform(realization, purpose, 2 * index);
  const double u2 = uniform(realization, purpose, 2 * index + 1);
  constexpr double two_pi = 6.283185307179586;
  return std::sqrt(-2 * std::log(u1)) * std::cos(two_pi * u2);
}

}  // namespace duvore::random
