// The Python module duvore: one function per part of the module adds its classes and functions,
// and the helpers they share. The module computes with the project's libraries only; these files
// convert between them and Python (numpy arrays, exceptions, callbacks).
#pragma once

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace duvore::python {

namespace py = pybind11;

// duvore.Error, duvore.InputError (a ValueError: the input or result file, with file and line)
// and duvore.RunStop (the simulation's own stops), and the translation of the libraries'
// exceptions into them.
void bind_errors(py::module_& m);

// duvore.Scenario, read_scenario, realization_seeds.
void bind_scenario(py::module_& m);

// duvore.SourceFunctions, duvore.Spectra, source_functions, spectra.
void bind_simulation(py::module_& m);

// duvore.Records, duvore.Measures, records, intensity_measures, read_result_file.
void bind_records(py::module_& m);

// duvore.gmpe: bssa14, si_midorikawa_1999, earthquake; duvore.distances.
void bind_gmpe(py::module_& m);

// An optional Python progress callback called from the computing threads: each call takes the
// GIL; an exception of the callback is kept, later calls are skipped, and rethrow() raises it
// once the computation is over (the computation itself runs to its end).
class Progress {
 public:
  explicit Progress(std::optional<py::function> callback) : callback_(std::move(callback)) {}
  bool active() const { return callback_.has_value(); }
  void operator()(const char* stage, int done, int total);
  // With the GIL held.
  void rethrow();

 private:
  std::optional<py::function> callback_;
  std::mutex mutex_;
  std::exception_ptr failure_;
};

// A read-only numpy view of memory that `owner` keeps alive.
template <class T>
py::array_t<T> read_only(py::array_t<T> a) {
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

}  // namespace duvore::python
