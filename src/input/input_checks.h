// Checks of input that the later stages could not process soundly. Each writes its message
// in the style of the capacity messages ("from Indat:" and the rule) to the listing and the
// console and stops the run (RunStop).
#pragma once

#include "fmtio/transcript.h"
#include "model/model.h"

namespace duvore {

// The time grid: the transforms run on 2*nom samples paired with envelope samples at dt, so
// only nt a power of two within the capacity and a minimum period of twice the time step give
// correctly scaled spectra.
void check_time_grid(fmtio::Transcript& t, const Model& m);
// Positive density and velocities; Q not negative (0 is an elastic wave, a negative Q would
// make the waves grow with distance).
void check_medium(fmtio::Transcript& t, const Strc& strc);
void check_fault_counts(fmtio::Transcript& t, const Iflt& iflt);
// A fault without area has no moment, and its sub-faults no corner frequency.
void check_fault_size(fmtio::Transcript& t, double slength, double dwidth);
void check_rupture_velocity(fmtio::Transcript& t, double vr);
// Stress drop, corner frequency and fmax of every sub-fault with non-zero slip.
void check_subfault_sources(fmtio::Transcript& t, const Model& m, const FaultInput& in);
// Whole-fault and element moments and rupture times, which must be finite for any spectrum
// to be.
void check_finite_moments_and_times(fmtio::Transcript& t, const Model& m, const FaultInput& in);
// Both checks of what the fault model derives, in that order.
void check_fault_model(fmtio::Transcript& t, const Model& m, const FaultInput& in);
void check_iterations(fmtio::Transcript& t, int niter);
void check_green_function_choice(fmtio::Transcript& t, int ncf);
// The Sato envelope of a fault of several sub-faults takes the logarithm of this distance; it is
// computed (and written to its side file) whatever envelope shapes the source functions.
void check_representative_distance(fmtio::Transcript& t, const Model& m);
void check_observation_count(fmtio::Transcript& t, int nob);
// An observation point at the centre of a sub-fault with non-zero slip (within
// centre_tolerance, model/derived.h) has no defined response, nor one at a distance beyond the
// range of a double.
void check_observation_points(fmtio::Transcript& t, const Model& m);

}  // namespace duvore
