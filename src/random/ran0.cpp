#include "random/ran0.h"

namespace duvore {

namespace {

constexpr std::int32_t ia = 16807;
constexpr std::int32_t im = 2147483647;
constexpr std::int32_t mask = 123459876;

}  // namespace

double ran0(std::int32_t& idum) {
  constexpr std::int32_t iq = 127773;
  constexpr std::int32_t ir = 2836;
  constexpr double am = 1.0 / im;

  idum ^= mask;
  const std::int32_t k = idum / iq;
  // Schrage: every intermediate value fits in 32 bits for any 32-bit state.
  idum = ia * (idum - k * iq) - ir * k;
  if (idum < 0) idum += im;
  const double r = am * idum;
  idum ^= mask;
  return r;
}

std::int32_t ran0_skip(std::int32_t idum, std::uint64_t draws) {
  if (draws == 0) return idum;
  // Schrage's step gives ia * x mod im for every 32-bit x, negative ones and those >= im
  // included (its two terms have opposite signs, so their sum lies within (-im, im) before the
  // correction), hence the canonical residue of the unmasked state stands for it.
  std::int64_t x = static_cast<std::int64_t>(idum ^ mask) % im;
  if (x < 0) x += im;
  std::int64_t power = 1;
  std::int64_t base = ia;
  for (std::uint64_t e = draws; e != 0; e >>= 1) {
    if ((e & 1U) != 0) power = power * base % im;
    base = base * base % im;
  }
  return static_cast<std::int32_t>(x * power % im) ^ mask;
}

}  // namespace duvore
