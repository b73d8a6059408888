// The fault model: the fault plane divided into sub-faults, with their centres, corner
// frequencies, rupture times, moments and magnitudes; its console lines and the listing section
// "Seismic Source Data"; the checks of what it derives.
#pragma once

#include "fmtio/transcript.h"
#include "model/model.h"

namespace duvore {

// Centre of sub-fault (iw, il), 1-based row along the width and column along the strike.
struct SubfaultCentre {
  double x, y, z;
  double dc;  // horizontal distance of the row from the origin edge (m)
};
SubfaultCentre subfault_centre(const Flt& flt, const FaultInput& in, int iw, int il);

// Sub-fault sizes, from the fault size and the counts.
void size_subfaults(Model& m, const FaultInput& in);

// Whole-fault moment and magnitudes (into m.smjmw), corner frequencies from the stress drops,
// centres and rupture times with their perturbations drawn from the rupture-time stream, whose
// state starts at in.idumdtime. Writes nothing; what the listing shows beyond the records is
// returned, with the state of the stream after its draws.
struct FaultModel {
  FaultSummary summary;
  std::int32_t idumdtime = 0;  // the rupture-time stream after the perturbations
};
FaultModel build_fault_model(Model& m, const FaultInput& in);

// The console lines of the whole fault, a warning for every row of sub-faults above the
// surface, and the listing section "Seismic Source Data" of the fault and every sub-fault.
void write_fault_model(fmtio::Transcript& t, const Model& m, const FaultInput& in,
                       const FaultSummary& summary);

}  // namespace duvore
