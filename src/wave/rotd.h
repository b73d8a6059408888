// Orientation-independent measures of a horizontal pair (Boore, 2010, "Orientation-independent,
// nongeometric-mean measures of seismic intensity from two horizontal components of motion",
// BSSA 100): the pair is projected on the directions theta = 0, 1, ..., 179 degrees,
// p(t) = x(t) cos(theta) + y(t) sin(theta), and the peak |p| of each direction is taken.
// RotD100 is the largest of the 180 peaks, RotD50 their median (the mean of the 90th and 91st
// in increasing order). Directions 180 ... 359 repeat the same peaks.
#pragma once

#include <cstddef>
#include <span>

#include "model/isa.h"

namespace duvore::wave {

struct RotD {
  double rotd50 = 0;
  double rotd100 = 0;
};

// x and y of equal length, in any one unit; the result is in that unit. Only the samples that
// can raise a peak are projected; the result is that of rotd_every_sample to the bit.
RotD rotd(std::span<const double> x, std::span<const double> y);

// The same for samples stride apart: x[j stride], y[j stride], j = 0 ... n - 1.
RotD rotd(const double* x, const double* y, std::size_t n, std::size_t stride);
// The same with the inner loops built for `isa` (the others take vector_isa() once), or for
// the widest the processor runs where `isa` is wider; every build gives the same doubles.
RotD rotd(const double* x, const double* y, std::size_t n, std::size_t stride, Isa isa);

// rotd(x + m, y + m, n[m], stride, isa) into out[m] for up to four pairs m stored side by side
// (as OscillatorBank keeps its responses), in one pass over the rows for the samples they all
// have. Throws std::invalid_argument for more than four pairs, or more than stride.
void rotd_side_by_side(const double* x, const double* y, std::size_t stride,
                       std::span<const std::size_t> n, Isa isa, std::span<RotD> out);

// The definition without shortcuts, every sample projected on every direction (the reference
// of the tests).
RotD rotd_every_sample(std::span<const double> x, std::span<const double> y);

}  // namespace duvore::wave
