// exp, sin and cos for the inner loop of the synthesis, written as plain branch-free
// arithmetic so that g++ vectorises the loops that call them (the library functions are calls
// that stop vectorisation), and so that their results are the same on every x86-64: the same
// IEEE operations in the same order, no fused multiply-adds, no tables.
//
// Each works on a bounded argument range only (exp_limit, cis_limit); callers check the range
// first and use the library functions outside it.
#pragma once

#include <bit>
#include <cstdint>

namespace duvore::polymath {

// |x| up to this: the scale 2^k stays a normal number, so no special cases.
inline constexpr double exp_limit = 700.0;
// |y| up to 2^26 rad: the quadrant k stays below 2^26, so k times each 24-bit part of pi/2 is
// exact and the reduced argument keeps full accuracy.
inline constexpr double cis_limit = 67108864.0;

namespace detail {
// Adding then subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer (ties to even, the default rounding); the sum's low mantissa bits hold that integer
// in two's complement.
inline constexpr double round_shift = 6755399441055744.0;
}  // namespace detail

// e^x for |x| <= exp_limit, within a few ulps.
// x = k ln2 + r with |r| <= ln2 / 2 (Cody & Waite 1980: ln2 split into a 32-bit head, whose
// product with |k| <= 1010 is exact, and a tail), then e^r by its Taylor series to r^13, whose
// remainder r^14 / 14! < 5e-18 is far below an ulp, and the scale 2^k built in the exponent
// field.
inline double exp(double x) {
  constexpr double log2e = 1.4426950408889634;
  constexpr double ln2_hi = 0.6931471806019545;  // 0x1.62e42ffp-1
  constexpr double ln2_lo = -4.2009150726810846e-11;
  const double shifted = x * log2e + detail::round_shift;
  const double k = shifted - detail::round_shift;
  const double r = (x - k * ln2_hi) - k * ln2_lo;
  double p = 1.0 / 6227020800.0;  // 1/13!
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  const std::int64_t ki =
      std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(detail::round_shift);
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(ki + 1023) << 52);
  return p * scale;
}

// sin y and cos y for |y| <= cis_limit, within a few ulps.
// y = k pi/2 + r with |r| <= pi/4 (about; k is rounded from a rounded product), pi/2 in three
// parts of which the first two have 24 bits (Cody & Waite); sin r and cos r by their Taylor
// series to r^15 and r^16 (remainders below 7e-17 and 3e-18 of the result); then the quadrant
// k mod 4 swaps them and sets their signs, by bit operations rather than branches.
inline void sincos(double y, double& s, double& c) {
  constexpr double two_over_pi = 0.6366197723675814;
  constexpr double pio2_1 = 1.5707963705062866;  // 0x1.921fb6p+0
  constexpr double pio2_2 = -4.371138828673793e-08;
  constexpr double pio2_3 = -1.7151244994428829e-15;
  const double shifted = y * two_over_pi + detail::round_shift;
  const double k = shifted - detail::round_shift;
  const double r = ((y - k * pio2_1) - k * pio2_2) - k * pio2_3;
  const double r2 = r * r;
  double ps = 1.0 / 1307674368000.0;  // 1/15!
  ps = ps * r2 - 1.0 / 6227020800.0;
  ps = ps * r2 + 1.0 / 39916800.0;
  ps = ps * r2 - 1.0 / 362880.0;
  ps = ps * r2 + 1.0 / 5040.0;
  ps = ps * r2 - 1.0 / 120.0;
  ps = ps * r2 + 1.0 / 6.0;
  const double sin_r = r - (r * r2) * ps;
  double pc = 1.0 / 20922789888000.0;  // 1/16!
  pc = pc * r2 - 1.0 / 87178291200.0;
  pc = pc * r2 + 1.0 / 479001600.0;
  pc = pc * r2 - 1.0 / 3628800.0;
  pc = pc * r2 + 1.0 / 40320.0;
  pc = pc * r2 - 1.0 / 720.0;
  pc = pc * r2 + 1.0 / 24.0;
  const double cos_r = (1.0 - 0.5 * r2) + (r2 * r2) * pc;

  // Quadrant q: sin y = (sin r, cos r, -sin r, -cos r) and cos y = (cos r, -sin r, -cos r,
  // sin r) for q = 0, 1, 2, 3.
  const std::uint64_t q = std::bit_cast<std::uint64_t>(shifted);
  const std::uint64_t swap = 0 - (q & 1);  // all ones for odd q
  const std::uint64_t bs = std::bit_cast<std::uint64_t>(sin_r);
  const std::uint64_t bc = std::bit_cast<std::uint64_t>(cos_r);
  const std::uint64_t sin_sign = (q & 2) << 62;
  const std::uint64_t cos_sign = ((q + 1) & 2) << 62;
  s = std::bit_cast<double>(((bs & ~swap) | (bc & swap)) ^ sin_sign);
  c = std::bit_cast<double>(((bc & ~swap) | (bs & swap)) ^ cos_sign);
}

}  // namespace duvore::polymath
