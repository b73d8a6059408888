// The scenario as the Python module holds it: what read_scenario returns, and where it came from.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "python/bindings.h"

namespace duvore::python {

struct PyScenario {
  Scenario scenario;
  std::string path;

  // A fault of one sub-fault with the Sato envelope: the source functions depend on the point
  // (the envelope takes its distance from the hypocentre).
  bool sources_per_point() const;
};

// Points from a Python object: an array of shape (n, 3) or (3,) (x, y, z in m); None gives the
// scenario's observation points.
std::vector<Point> points_of(const PyScenario& s, const py::object& points);

}  // namespace duvore::python
