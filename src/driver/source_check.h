// The whole-fault summary and the source-spectra check file, which compares the theoretical
// omega-squared spectrum of the whole fault with the sums of the sub-fault source spectra.
#pragma once

#include "driver/arrays.h"
#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

struct WholeFault {
  double fdavg = 0;   // average slip over all sub-faults (m)
  double sm0l = 0;    // seismic moment (dyne-cm)
  double rl = 0;      // radius of the circle of the fault's area (km)
  double sdropl = 0;  // stress drop (bar)
  double fcl = 0;     // corner frequency (Hz)
};

WholeFault whole_fault(const Model& m);

void write_whole_fault(RunContext& ctx, const WholeFault& w, const Model& m);
void write_source_check(RunContext& ctx, const Model& m, const Arrays& a, const WholeFault& w);

}  // namespace duvore
