#include <cctype>
#include <string>

#include "fmtio/io_error.h"
#include "fmtio/stop.h"
#include "python/bindings.h"
#include "wave/wave_error.h"

namespace duvore::python {
namespace {

// A new exception class of the module with several bases.
py::object exception_class(py::module_& m, const char* name, const char* doc, py::tuple bases) {
  const std::string qualified = std::string(py::str(m.attr("__name__"))) + "." + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
  if (type == nullptr) throw py::error_already_set();
  py::object cls = py::reinterpret_steal<py::object>(type);
  m.attr(name) = cls;
  return cls;
}

// The file and line of a message "name:line: text" ("name: text" without a line).
void set_place(py::object& error, const std::string& message) {
  py::object filename = py::none(), lineno = py::none();
  for (std::size_t colon = message.find(':'); colon != std::string::npos;
       colon = message.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    if (end > colon + 1 && message.compare(end, 2, ": ") == 0) {
      filename = py::str(message.substr(0, colon));
      lineno = py::int_(std::stol(message.substr(colon + 1, end - colon - 1)));
      break;
    }
  }
  if (filename.is_none()) {
    const std::size_t colon = message.find(": ");
    if (colon != std::string::npos) filename = py::str(message.substr(0, colon));
  }
  error.attr("filename") = filename;
  error.attr("lineno") = lineno;
}

void raise(const char* class_name, const std::string& message, bool with_place) {
  py::object cls = py::module_::import("duvore").attr(class_name);
  py::object error = cls(message);
  if (with_place) set_place(error, message);
  PyErr_SetObject(cls.ptr(), error.ptr());
}

}  // namespace

void bind_errors(py::module_& m) {
  const py::object base = exception_class(
      m, "Error", "Base class of the errors of duvore's own: InputError and RunStop.",
      py::make_tuple(py::handle(PyExc_Exception)));
  exception_class(m, "InputError",
                  "Bad input: an input file or result file that cannot be opened or read, with "
                  "the program's message (\"file:line: ...\", exit status 2 of the programs).\n"
                  "Attributes: filename (str or None) and lineno (int or None).",
                  py::make_tuple(base, py::handle(PyExc_ValueError)));
  exception_class(m, "RunStop",
                  "A stop of the simulation's own (a capacity exceeded, input the later stages "
                  "cannot process soundly, a spectrum that is not finite), with the program's "
                  "message as it writes it (exit status 1 of duvore2013).",
                  py::make_tuple(base, py::handle(PyExc_RuntimeError)));
  // pybind11 takes the exception_ptr by value.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const fmtio::IoError& e) {
      raise("InputError", e.what(), true);
    } catch (const wave::WaveError& e) {
      raise("InputError", e.what(), true);
    } catch (const RunStop& e) {
      raise("RunStop", e.what(), false);
    }
  });
}

void Progress::operator()(const char* stage, int done, int total) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!callback_ || failure_) return;
  const py::gil_scoped_acquire gil;
  try {
    (*callback_)(stage, done, total);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void Progress::rethrow() {
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace duvore::python
