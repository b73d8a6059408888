// The instruction sets the vectorised loops of the waveforms (the split transform, the bank of
// oscillators, RotD) are built for, one of which is chosen at run time. Every build gives the
// same doubles: the loops do the same operations on each value, without fused multiply-adds.
#pragma once

namespace duvore::wave {

enum class Isa { baseline = 0, avx2 = 1, avx512 = 2 };

// The widest the processor runs, at most the one the environment variable DUVORE_ISA names
// ("baseline" for SSE2 only, or "avx2"); read at each call, so that a test can vary it.
Isa vector_isa();

}  // namespace duvore::wave
