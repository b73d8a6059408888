// The instruction sets the vectorised loops (the source functions' transform, the Green's-function
// sums, the waveforms' split transform, the bank of oscillators, RotD) are built for, one of which
// is chosen at run time. Every build gives the same doubles: the loops do the same operations on
// each value, without fused multiply-adds.
#pragma once

namespace duvore {

enum class Isa { baseline = 0, avx2 = 1, avx512 = 2 };

// The widest the processor runs, at most the one the environment variable DUVORE_ISA names
// ("baseline" for the architecture's baseline only, or "avx2", for comparisons: the results are
// the same to the bit either way); read at each call, so that a test can vary it.
Isa vector_isa();

// The widest the processor runs, whatever DUVORE_ISA says: the most a caller that names an
// instruction set may be given.
Isa processor_isa();

}  // namespace duvore
