// The module's spectra: what spectra() and read_result_file() return and records() takes.
#pragma once

#include <complex>
#include <string>

#include "python/bindings.h"
#include "wave/result_file.h"

namespace duvore::python {

struct PySpectra {
  // values[k - 1, i, c]: point i, component c = x, y, z, angular frequency k dom, k = 1 ... nom;
  // the ordinary convention X(w) = integral of a(t) exp(-i w t) dt, m/s. Read-only, C order.
  py::array_t<std::complex<double>> values;
  double dom = 0;                  // rad/s
  double dt = 0;                   // s, the time step of the records
  int iom1 = 1;                    // values below this index are zero (not in the result file)
  py::object points = py::none();  // (n, 3) array, or None when not known
  std::string source;              // where the values and the time step come from

  int nom() const { return static_cast<int>(values.shape(0)); }
  int npoints() const { return static_cast<int>(values.shape(1)); }
  // As duvore-wave reads a result file, in the ordinary convention (SignConvention::minus_iwt).
  // With the GIL held.
  wave::ResultSpectra result_spectra() const;
};

}  // namespace duvore::python
