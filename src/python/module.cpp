// The Python module duvore.
#include "python/bindings.h"

PYBIND11_MODULE(duvore, m) {
  namespace py = pybind11;
  m.doc() = R"(duvore: the finite-fault strong-motion simulator duvore2013 as a Python module.

The same libraries as the programs, without files:
  read_scenario(path)            an input file of duvore2013, read and checked (Scenario)
  source_functions(scenario)     both sets of source functions of every sub-fault
  spectra(scenario, points)      three-component acceleration spectra at any points (Spectra)
  records(spectra, ...)          acceleration, velocity, displacement as duvore-wave makes them
  intensity_measures(records)    PGA/PGV/PGD, PSA, RotD50/RotD100, JMA intensity (Measures)
  read_result_file(path)         an existing result file grfault.axyz (Spectra)
  realization_seeds(scenario, r) the seeds of realization r of duvore-ensemble
  distances(scenario, points)    Rrup, Rjb, Rx, Ry0 of the fault plane
  gmpe.bssa14, gmpe.si_midorikawa_1999   ground-motion models over numpy arrays

Units: m, s, m/s^2, m/s, m (the JMA level in cm/s^2), angles in degrees. Errors: InputError (a
ValueError, "file:line: ...") and RunStop (the simulation's own stops), both duvore.Error.
Computations release the GIL and run on the program's OpenMP threads (OMP_NUM_THREADS).
docs/python.md has a complete example.)";
  duvore::python::bind_errors(m);
  duvore::python::bind_scenario(m);
  duvore::python::bind_simulation(m);
  duvore::python::bind_records(m);
  duvore::python::bind_gmpe(m);
  // `import duvore.gmpe` as well as duvore.gmpe.
  py::module_::import("sys").attr("modules")["duvore.gmpe"] = m.attr("gmpe");
}
