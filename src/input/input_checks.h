// Checks of input that the later stages could not process soundly. Each writes its message
// in the style of the capacity messages ("from Indat:" and the rule) to the listing and the
// console and stops the run.
#pragma once

#include "driver/model.h"
#include "driver/run_context.h"
#include "input/fault_model.h"

namespace duvore {

// The time grid: the transforms run on 2*nom samples paired with envelope samples at dt, so
// only nt a power of two within the capacity and a minimum period of twice the time step give
// correctly scaled spectra.
void check_time_grid(RunContext& ctx, const Model& m);
void check_medium(RunContext& ctx, const Strc& strc);
void check_fault_counts(RunContext& ctx, const Iflt& iflt);
// A fault without area has no moment, and its sub-faults no corner frequency.
void check_fault_size(RunContext& ctx, double slength, double dwidth);
void check_rupture_velocity(RunContext& ctx, double vr);
// Stress drop, corner frequency and fmax of every sub-fault with non-zero slip.
void check_subfault_sources(RunContext& ctx, const Model& m, const FaultInput& in);
// Whole-fault and element moments and rupture times, which must be finite for any spectrum
// to be.
void check_finite_moments_and_times(RunContext& ctx, const Model& m, const FaultInput& in);
void check_iterations(RunContext& ctx, int niter);
void check_green_function_choice(RunContext& ctx, int ncf);
// The Sato envelope of a fault of several sub-faults takes the logarithm of this distance; it is
// computed (and written to its side file) whatever envelope shapes the source functions.
void check_representative_distance(RunContext& ctx, const Model& m);
void check_observation_count(RunContext& ctx, int nob);
// An observation point at the centre of a sub-fault with non-zero slip has no defined response,
// nor one at a distance beyond the range of a double.
void check_observation_points(RunContext& ctx, const Model& m);

}  // namespace duvore
