#include "source/ran0.h"

namespace duvore {

double ran0(std::int32_t& idum) {
  constexpr std::int32_t ia = 16807;
  constexpr std::int32_t im = 2147483647;
  constexpr std::int32_t iq = 127773;
  constexpr std::int32_t ir = 2836;
  constexpr std::int32_t mask = 123459876;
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

}  // namespace duvore
