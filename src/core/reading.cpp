#include "core/reading.h"

#include "input/fault_model.h"
#include "input/indat.h"
#include "input/input_checks.h"

namespace duvore {

Scenario read_scenario(fmtio::ListReader& input, fmtio::Transcript& t) {
  // In two parts around the fault model: the listing shows the fault model after the sub-fault
  // table, and the checks of the later lines use it.
  Scenario s;
  indat_fault(input, t, s);
  // Fault model: centres, corner frequencies, moments, rupture times.
  const FaultModel fault = build_fault_model(s.model, s.fault);
  s.summary = fault.summary;
  write_fault_model(t, s.model, s.fault, s.summary);
  check_fault_model(t, s.model, s.fault);
  indat_run(input, t, s);
  return s;
}

}  // namespace duvore
