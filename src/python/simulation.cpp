#include "python/simulation.h"

#include <numbers>

#include "core/simulation.h"
#include "python/scenario.h"

namespace duvore::python {
namespace {

struct PySources {
  SourceFunctions f;
  int nom = 0, nf = 0;
  double dom = 0, dt = 0;
};

int checked_int(py::ssize_t n) {
  if (n > std::numeric_limits<int>::max()) throw py::value_error("array too large");
  return static_cast<int>(n);
}

py::array_t<double> frequencies(int nom, double dom, int first) {
  py::array_t<double> a(nom - first + 1);
  auto out = a.mutable_unchecked<1>();
  for (int k = first; k <= nom; ++k) out(k - first) = k * dom / (2 * std::numbers::pi);
  return a;
}

py::array_t<double> points_array(const std::vector<Point>& points) {
  py::array_t<double> a({static_cast<py::ssize_t>(points.size()), py::ssize_t{3}});
  auto out = a.mutable_unchecked<2>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto r = static_cast<py::ssize_t>(i);
    out(r, 0) = points[i].x;
    out(r, 1) = points[i].y;
    out(r, 2) = points[i].z;
  }
  return read_only(a);
}

SourceProgress source_progress(Progress& progress, int nf) {
  if (!progress.active()) return {};
  return [&progress, nf](int is, bool /*computed*/) { progress("source functions", is + 1, nf); };
}

FrequencyProgress frequency_progress(Progress& progress, const Model& m) {
  if (!progress.active()) return {};
  const int first = m.freq.iom1, total = m.freq.nom - m.freq.iom1 + 1;
  return [&progress, first, total](int /*from*/, int last) {
    progress("spectra", last - first + 1, total);
  };
}

PySources sources_of(const PyScenario& ps, const py::object& point,
                     std::optional<py::function> callback) {
  const Scenario& s = ps.scenario;
  Point sato_point;
  if (!point.is_none()) {
    const std::vector<Point> p = points_of(ps, point);
    if (p.size() != 1) throw py::value_error("point: expected one point (x, y, z)");
    sato_point = p.front();
  } else if (s.model.obs.nob > 0) {
    sato_point = s.model.point(0);
  } else if (ps.sources_per_point()) {
    throw py::value_error(
        "point: this scenario's source functions depend on the point (one sub-fault, Sato "
        "envelope) and it has no observation points: give point=(x, y, z)");
  }
  Progress progress(std::move(callback));
  PySources r;
  {
    const py::gil_scoped_release release;
    r.f = compute_source_functions(s, s.model.nboore.iseed, sato_point,
                                   source_progress(progress, s.model.iflt.nf));
  }
  progress.rethrow();
  r.nom = s.model.freq.nom;
  r.nf = s.model.iflt.nf;
  r.dom = s.model.freq.dom;
  r.dt = s.model.time.dt;
  return r;
}

PySpectra spectra_of(const PyScenario& ps, const py::object& points_arg, const PySources* sources,
                     std::optional<py::function> callback) {
  const Scenario& s = ps.scenario;
  const Model& m = s.model;
  if (sources && (sources->nom != m.freq.nom || sources->nf != m.iflt.nf))
    throw py::value_error("sources: source functions of another scenario (" +
                          std::to_string(sources->nf) + " sub-faults and " +
                          std::to_string(sources->nom) + " frequencies, the scenario " +
                          std::to_string(m.iflt.nf) + " and " + std::to_string(m.freq.nom) + ")");
  const std::vector<Point> points = points_of(ps, points_arg);
  const int nom = m.freq.nom;
  const auto n = static_cast<py::ssize_t>(points.size());
  py::array_t<std::complex<double>> values({static_cast<py::ssize_t>(nom), n, py::ssize_t{3}});
  std::complex<double>* out = values.mutable_data();
  Progress progress(std::move(callback));
  {
    const py::gil_scoped_release release;
    const auto store = [&](const Spectra& g, int from, int to) {
      // Conjugated: the program's spectra have a delay as exp(+i w T).
      for (int i = from; i < to; ++i)
        for (int k = 1; k <= nom; ++k) {
          std::complex<double>* v = out + (static_cast<py::ssize_t>(k - 1) * n + i) * 3;
          v[0] = std::conj(g.gx(k, i - from, 0));
          v[1] = std::conj(g.gy(k, i - from, 0));
          v[2] = std::conj(g.gz(k, i - from, 0));
        }
    };
    if (sources) {
      store(compute_spectra(s, sources->f, points, frequency_progress(progress, m)), 0,
            static_cast<int>(n));
    } else if (!ps.sources_per_point()) {
      const Point sato_point = m.obs.nob > 0 ? m.point(0) : Point{};
      const SourceFunctions f = compute_source_functions(s, m.nboore.iseed, sato_point,
                                                         source_progress(progress, m.iflt.nf));
      store(compute_spectra(s, f, points, frequency_progress(progress, m)), 0, static_cast<int>(n));
    } else {
      // Each point with the source functions of its own envelope, as a one-point run.
      for (int i = 0; i < static_cast<int>(n); ++i) {
        const auto p = std::span<const Point>(points).subspan(static_cast<std::size_t>(i), 1);
        const SourceFunctions f = compute_source_functions(s, m.nboore.iseed, p.front());
        store(compute_spectra(s, f, p), i, i + 1);
        progress("spectra", i + 1, static_cast<int>(n));
      }
    }
  }
  progress.rethrow();
  PySpectra r;
  r.values = read_only(values);
  r.dom = m.freq.dom;
  r.dt = m.time.dt;
  r.iom1 = m.freq.iom1;
  r.points = points_array(points);
  r.source = ps.path + ": simulated";
  return r;
}

}  // namespace

wave::ResultSpectra PySpectra::result_spectra() const {
  wave::ResultSpectra r;
  r.dom = dom;
  r.iom1 = iom1;
  r.nom = nom();
  r.nob = npoints();
  const auto v = values.unchecked<3>();
  r.spectra.resize(static_cast<std::size_t>(r.nob));
  for (int i = 0; i < r.nob; ++i) {
    auto& point = r.spectra[static_cast<std::size_t>(i)];
    point.resize(static_cast<std::size_t>(r.nom) - static_cast<std::size_t>(r.iom1) + 1);
    for (int k = r.iom1; k <= r.nom; ++k)
      for (int c = 0; c < 3; ++c)
        point[static_cast<std::size_t>(k - r.iom1)][static_cast<std::size_t>(c)] = v(k - 1, i, c);
  }
  return r;
}

namespace {

void bind_sources_class(py::module_& m) {
  py::class_<PySources>(m, "SourceFunctions", R"(Both sets of source functions of every sub-fault.

spectra: complex array (nom + 1, sub-faults, 2), the spectrum of set 1 and 2 at angular
frequency k dom, k = 0 ... nom (the program's convention, a delay as exp(+i w T)).
series: float array (2 nom, sub-faults, 2), the time series (the second derivative of the
normalised moment rate) at t = i dt. Both are read-only views.)")
      .def_property_readonly(
          "spectra",
          [](const py::object& self) {
            const auto& s = self.cast<const PySources&>();
            const auto e = static_cast<py::ssize_t>(sizeof(std::complex<double>));
            const auto n1 = static_cast<py::ssize_t>(s.nom) + 1;
            return read_only(py::array_t<std::complex<double>>(
                {n1, py::ssize_t{s.nf}, py::ssize_t{2}}, {e, e * n1, e * n1 * s.nf},
                &s.f.frate(0, 0, 0), self));
          },
          "Complex spectra (nom + 1, sub-faults, 2).")
      .def_property_readonly(
          "series",
          [](const py::object& self) {
            const auto& s = self.cast<const PySources&>();
            const auto e = static_cast<py::ssize_t>(sizeof(double));
            const auto n1 = 2 * static_cast<py::ssize_t>(s.nom);
            return read_only(py::array_t<double>({n1, py::ssize_t{s.nf}, py::ssize_t{2}},
                                                 {e, e * n1, e * n1 * s.nf}, &s.f.rate(0, 0, 0),
                                                 self));
          },
          "Time series (2 nom, sub-faults, 2).")
      .def_property_readonly(
          "frequencies", [](const PySources& s) { return frequencies(s.nom, s.dom, 0); },
          "Frequencies of the spectra (Hz), k = 0 ... nom.")
      .def_property_readonly(
          "time",
          [](const PySources& s) {
            py::array_t<double> t(2 * static_cast<py::ssize_t>(s.nom));
            auto out = t.mutable_unchecked<1>();
            for (int i = 0; i < 2 * s.nom; ++i) out(i) = i * s.dt;
            return t;
          },
          "Times of the series (s).");
}

void bind_spectra_class(py::module_& m) {
  py::class_<PySpectra>(m, "Spectra", R"(Three-component acceleration spectra at a list of points.

values: complex array (nom, points, 3), read-only: point i, component x, y, z (z depth,
positive downward) at frequency k dom / (2 pi), k = 1 ... nom; in m/s (acceleration in m/s^2
times s) for slips and coordinates in m; in the ordinary convention X(w) = integral of
a(t) exp(-i w t) dt, as numpy.fft uses it and as the result file holds them with the sign flag 1.
Spectra(values, dom, dt) makes one from an array of that shape.)")
      .def(py::init([](const py::array_t<std::complex<double>,
                                         py::array::c_style | py::array::forcecast>& values,
                       double dom, double dt) {
             if (values.ndim() != 3 || values.shape(2) != 3 || values.shape(0) < 1)
               throw py::value_error("values: expected shape (nom, points, 3), nom >= 1");
             if (!(dom > 0) || !(dt > 0)) throw py::value_error("dom and dt must be > 0");
             PySpectra s;
             checked_int(values.shape(0));
             checked_int(values.shape(1));
             // A copy of its own, so that later changes of the caller's array do not reach it.
             s.values = read_only(py::array_t<std::complex<double>>(
                 std::vector<py::ssize_t>(values.shape(), values.shape() + 3), values.data()));
             s.dom = dom;
             s.dt = dt;
             s.source = "values given";
             return s;
           }),
           py::arg("values"), py::arg("dom"), py::arg("dt"))
      .def_readonly("values", &PySpectra::values, "Complex spectra (nom, points, 3), m/s.")
      .def_property_readonly(
          "frequencies", [](const PySpectra& s) { return frequencies(s.nom(), s.dom, 1); },
          "Frequencies of the first axis (Hz).")
      .def_readonly("dom", &PySpectra::dom, "Angular-frequency step (rad/s).")
      .def_readonly("dt", &PySpectra::dt, "Time step of the records made from them (s).")
      .def_readonly("points", &PySpectra::points,
                    "The points (n, 3), m; None for a result file (its points are not in it).")
      .def_readonly("source", &PySpectra::source, "Where the values and the time step come from.")
      .def("__repr__", [](const PySpectra& s) {
        return "<duvore.Spectra: " + std::to_string(s.nom()) + " frequencies, " +
               std::to_string(s.npoints()) + " points; " + s.source + ">";
      });
}

void bind_simulation_functions(py::module_& m) {
  m.def("source_functions", &sources_of, py::arg("scenario"), py::arg("point") = py::none(),
        py::arg("progress") = py::none(),
        R"(Both sets of source functions of every sub-fault, with the scenario's phase seed.

point matters only for the Sato envelope of a fault of one sub-fault, which takes its distance
from the hypocentre (default: observation point 1, as the program). progress, if given, is
called as progress("source functions", done, total) as the sub-faults complete. Computes on
the program's threads (OMP_NUM_THREADS) with the GIL released. Raises RunStop for what the
program stops on before the source functions.)");

  m.def(
      "spectra",
      [](const PyScenario& s, const py::object& points, const PySources* sources,
         std::optional<py::function> progress) {
        return spectra_of(s, points, sources, std::move(progress));
      },
      py::arg("scenario"), py::arg("points") = py::none(), py::arg("sources") = py::none(),
      py::arg("progress") = py::none(),
      R"(Three-component acceleration spectra of the scenario at any points.

points: array (n, 3) of x, y, z in m (z depth, positive downward), or None for the input file's
observation points. sources: SourceFunctions of this scenario (default: computed here with its
phase seed, for a fault of one sub-fault with the Sato envelope once per point). Returns a
Spectra; each point's numbers are the program's for that point (the result file's before its
five-digit rounding), whatever else is in the list. progress, if given, is called as
progress(stage, done, total), stage "source functions" or "spectra" (frequencies started).
Computes on the program's threads (OMP_NUM_THREADS) with the GIL released; values that are not
finite (input at the edge of the range of a double) are returned as they are, where the
program stops.)");
}

}  // namespace

void bind_simulation(py::module_& m) {
  bind_sources_class(m);
  bind_spectra_class(m);
  bind_simulation_functions(m);
}

}  // namespace duvore::python
