// The fault model: the fault plane divided into sub-faults, with their centres, corner
// frequencies, rupture times, moments and magnitudes.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

// What the input stage has read for the fault and keeps only while it runs.
struct FaultInput {
  double slength = 0, dwidth = 0;       // fault length and width (m)
  double delay = 0;                     // starting time (s)
  double dtime = 0;                     // width of the random rupture-time perturbation (s)
  std::int32_t idumdtime = 0;           // state of the rupture-time random stream
  double xflt = 0, yflt = 0, zflt = 0;  // fault origin (m)
  std::vector<double> sdrop;            // stress drop per sub-fault (bar)
  double fdsum = 0;                     // sum of the slips, in reading order (m)
};

// Moment magnitude Mw of a moment in dyne-cm (Hanks and Kanamori, 1979).
double moment_magnitude(double sm0);
// JMA magnitude Mj of a moment in dyne-cm (Takemura, 1990).
double jma_magnitude(double sm0);
// Corner frequency (Hz) of an element event: fc = 4.9e6 * vs[km/s] * (sdrop / ssm0)^(1/3),
// stress drop in bar, moment in dyne-cm, vs in m/s (Brune's relation in the usual units).
double corner_frequency(double sdrop, double ssm0, double vs);

// Centre of sub-fault (iw, il), 1-based row along the width and column along the strike.
struct SubfaultCentre {
  double x, y, z;
  double dc;  // horizontal distance of the row from the origin edge (m)
};
SubfaultCentre subfault_centre(const Flt& flt, const FaultInput& in, int iw, int il);

// Sub-fault sizes, from the fault size and the counts.
void size_subfaults(Model& m, const FaultInput& in);

// Whole-fault moment and magnitudes, corner frequencies, centres and rupture times with their
// perturbations, with the console lines and the listing section "Seismic Source Data".
void build_fault_model(RunContext& ctx, Model& m, FaultInput& in);

}  // namespace duvore
