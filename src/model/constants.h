// The constants of the computation. Each value of pi is named by its use, since the printed
// numbers depend on which one a formula takes.
#pragma once

namespace duvore::constants {

// pi as 4 atan(1) gives it: the double nearest pi (a test holds the two equal). The Green's
// function, the frequency of a bin and the whole-fault radius use it.
inline constexpr double pi = 3.141592653589793;
// 2 pi as 8 atan(1) gives it, exactly twice pi: the frequency step and degrees to radians.
inline constexpr double two_pi = 2 * pi;
// The ten-digit pi of the transform's twiddle factors. Its round trip is exact all the same,
// since the backward twiddles are the exact conjugates of the forward ones.
inline constexpr double fft_pi = 3.141592654;

// Degrees to radians as the input stage converts strike, dip and rake: angle * 2 pi / 360.
// For whole degrees it is also the double of degrees * pi / 180 (a test holds it).
inline double radians(double degrees) { return degrees * two_pi / 360; }

// Radians to degrees, for the descriptions and the ground-motion models: angle * 180 / pi.
inline double degrees(double radians) { return radians * 180 / pi; }

}  // namespace duvore::constants
