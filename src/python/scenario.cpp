#include "python/scenario.h"

#include <numbers>
#include <sstream>

#include "core/simulation.h"
#include "ensemble/seeds.h"
#include "wave/comparison.h"

namespace duvore::python {
namespace {

constexpr double degrees = 180 / std::numbers::pi;

py::array_t<double> array_of(const std::vector<double>& v, double factor = 1) {
  py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
  auto out = a.mutable_unchecked<1>();
  for (std::size_t i = 0; i < v.size(); ++i) out(static_cast<py::ssize_t>(i)) = v[i] * factor;
  return a;
}

py::tuple xyz(double x, double y, double z) { return py::make_tuple(x, y, z); }

PyScenario read(const std::string& path) {
  std::ostringstream warnings;
  PyScenario s;
  s.path = path;
  {
    const py::gil_scoped_release release;
    s.scenario = read_scenario(path, warnings);
  }
  // The reader's warnings (a read continued on the next line) as Python warnings, line by line.
  std::istringstream lines(warnings.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 1);
  return s;
}

PyScenario with_seeds(const PyScenario& s, std::optional<std::int32_t> phase,
                      std::optional<std::int32_t> rupture) {
  PyScenario r = s;
  if (rupture) r.scenario = with_rupture_seed(s.scenario, *rupture);
  if (phase) r.scenario.model.nboore.iseed = *phase;
  return r;
}

py::tuple realization(const PyScenario& s, int r) {
  const Scenario& sc = s.scenario;
  const ensemble::Seeds input{sc.model.nboore.iseed, sc.fault.idumdtime};
  const ensemble::Seeds seeds = ensemble::realization_seeds(
      input, r, ensemble::draws_per_realization(phase_draws(sc), rupture_draws(sc)));
  return py::make_tuple(seeds.phase, seeds.rupture);
}

py::dict fault_of(const PyScenario& ps) {
  const Scenario& s = ps.scenario;
  const Model& m = s.model;
  const wave::GmpeScenario g = wave::gmpe_scenario(s);
  py::dict d;
  d["length"] = s.fault.slength;
  d["width"] = s.fault.dwidth;
  d["nl"] = m.iflt.nl;
  d["nw"] = m.iflt.nw;
  d["nd"] = m.iflt.nd;
  d["strike"] = m.flt.strike * degrees;
  d["dip"] = m.flt.dip * degrees;
  d["origin"] = xyz(s.fault.xflt, s.fault.yflt, s.fault.zflt);
  d["hypocentre"] = xyz(m.hypo.xh, m.hypo.yh, m.hypo.zh);
  d["rupture_velocity"] = m.flt.vr;
  d["start_time"] = s.fault.delay;
  d["rupture_time_perturbation"] = s.fault.dtime;
  d["mean_rake"] = g.rake;
  d["mechanism"] = gmpe::mechanism_name(g.earthquake.mechanism);
  d["f_function"] = m.iflt.nff == 0 ? "boxcar" : "exponential";
  d["tlc"] = m.flt.tlc;
  d["ncf"] = m.iflt.ncf;
  d["envelope"] = m.iflt.nef == 1 ? "Boore" : "Sato";
  return d;
}

py::dict subfaults_of(const PyScenario& ps) {
  const Scenario& s = ps.scenario;
  const Flt& f = s.model.flt;
  py::dict d;
  d["slip"] = array_of(f.slip);
  d["rake"] = array_of(f.rake, degrees);
  d["stress_drop"] = array_of(s.fault.sdrop);
  d["fc"] = array_of(f.fc);
  d["fmax"] = array_of(f.fmax);
  d["fmax_exponent"] = array_of(f.fmaxpow);
  d["x"] = array_of(f.xs);
  d["y"] = array_of(f.ys);
  d["z"] = array_of(f.zs);
  d["rupture_time"] = array_of(f.tdelay);
  return d;
}

py::dict medium_of(const PyScenario& ps) {
  const Strc& m = ps.scenario.model.strc;
  py::dict d;
  d["density"] = m.dens;
  d["vp"] = m.vp;
  d["qp"] = m.qp;
  d["fp"] = m.fp;
  d["vs"] = m.vs;
  d["qs"] = m.qs;
  d["fs"] = m.fs;
  return d;
}

py::array_t<double> frequencies_of(const PyScenario& ps) {
  const Freq& f = ps.scenario.model.freq;
  py::array_t<double> a(f.nom);
  auto out = a.mutable_unchecked<1>();
  for (int k = 1; k <= f.nom; ++k) out(k - 1) = k * f.dom / (2 * std::numbers::pi);
  return a;
}

py::array_t<double> points_array(const PyScenario& ps) {
  const Obs& o = ps.scenario.model.obs;
  py::array_t<double> a({static_cast<py::ssize_t>(o.nob), py::ssize_t{3}});
  auto out = a.mutable_unchecked<2>();
  for (int i = 0; i < o.nob; ++i) {
    const Point p = ps.scenario.model.point(i);
    out(i, 0) = p.x;
    out(i, 1) = p.y;
    out(i, 2) = p.z;
  }
  return a;
}

}  // namespace

bool PyScenario::sources_per_point() const {
  return scenario.model.iflt.nf == 1 && scenario.model.iflt.nef != 1;
}

std::vector<Point> points_of(const PyScenario& s, const py::object& points) {
  if (points.is_none()) return observation_points(s.scenario.model);
  const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(points);
  if (!a) throw py::type_error("points: expected an array of x, y, z (m)");
  if (!((a.ndim() == 2 && a.shape(1) == 3) || (a.ndim() == 1 && a.shape(0) == 3)))
    throw py::value_error("points: expected shape (n, 3) or (3,) (x, y, z in m)");
  const py::ssize_t n = a.ndim() == 2 ? a.shape(0) : 1;
  std::vector<Point> out(static_cast<std::size_t>(n));
  const double* v = a.data();
  for (py::ssize_t i = 0; i < n; ++i)
    out[static_cast<std::size_t>(i)] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
  return out;
}

namespace {

using ScenarioClass = py::class_<PyScenario>;

// The file, the magnitude and moment, the fault, its sub-faults and the medium.
void add_source_properties(ScenarioClass& cls) {
  cls.def_readonly("path", &PyScenario::path, "The input file it was read from.")
      .def_property_readonly(
          "mw", [](const PyScenario& s) { return s.scenario.model.smjmw.smw; },
          "Moment magnitude of the whole fault (Hanks and Kanamori, 1979), as the listing "
          "prints it.")
      .def_property_readonly(
          "moment", [](const PyScenario& s) { return s.scenario.summary.sm0 * 1e-7; },
          "Seismic moment of the whole fault (N m).")
      .def_property_readonly("fault", &fault_of,
                             "The fault as a dict: length, width (m), nl, nw (sub-faults along "
                             "strike and dip), nd, strike, dip (degrees), origin, hypocentre "
                             "((x, y, z) m), rupture_velocity (m/s), start_time, "
                             "rupture_time_perturbation (s), mean_rake (degrees), mechanism, "
                             "f_function, tlc (s), ncf, envelope.")
      .def_property_readonly(
          "subfaults", &subfaults_of,
          "The sub-faults as a dict of arrays (index along strike fastest): slip (m), rake "
          "(degrees), stress_drop (bar), fc, fmax (Hz), fmax_exponent, x, y, z of the centre "
          "(m), rupture_time (s, the total delay with its random perturbation).")
      .def_property_readonly("medium", &medium_of,
                             "The medium as a dict: density (g/cm3), vp (m/s), qp, fp, vs (m/s), "
                             "qs, fs (Q(f) = max(Q0, Q0 f^n)).");
}

// The frequencies, the time grid and the observation points.
void add_grid_properties(ScenarioClass& cls) {
  cls.def_property_readonly("frequencies", &frequencies_of,
                            "The frequencies of the spectra (Hz): k dom / (2 pi), k = 1 ... nom.")
      .def_property_readonly(
          "dom", [](const PyScenario& s) { return s.scenario.model.freq.dom; },
          "Angular-frequency step (rad/s).")
      .def_property_readonly(
          "nom", [](const PyScenario& s) { return s.scenario.model.freq.nom; },
          "Number of frequencies (nt / 2).")
      .def_property_readonly(
          "dt", [](const PyScenario& s) { return s.scenario.model.time.dt; }, "Time step (s).")
      .def_property_readonly(
          "nt", [](const PyScenario& s) { return s.scenario.model.ntime.nt; },
          "Number of time samples.")
      .def_property_readonly("points", &points_array,
                             "The observation points of the input file, shape (nob, 3): x, y, "
                             "z (m, z depth positive downward).");
}

// The random streams' states, the sign flag, with_seeds and the text form.
void add_seed_properties(ScenarioClass& cls) {
  cls.def_property_readonly(
         "seeds",
         [](const PyScenario& s) {
           return py::make_tuple(s.scenario.model.nboore.iseed, s.scenario.fault.idumdtime);
         },
         "(phase, rupture): the states of the two random streams (the phases of the source "
         "functions, the rupture-time perturbations).")
      .def_property_readonly(
          "sign_changed", [](const PyScenario& s) { return s.scenario.model.sign.isign == 1; },
          "Whether the program writes the imaginary parts of the result file with their signs "
          "changed (flag 1). The module's spectra are always in the ordinary convention.")
      .def("with_seeds", &with_seeds, py::arg("phase") = py::none(),
           py::arg("rupture") = py::none(),
           R"(The scenario with other states of the random streams (None keeps one).

phase: state of the phase stream of the source functions; rupture: state of the rupture-time
stream, from which the rupture times are drawn again. Raises RunStop where the program would
stop on the new rupture times.)")
      .def("__repr__", [](const PyScenario& s) {
        const Model& m = s.scenario.model;
        return "<duvore.Scenario " + s.path + ": Mw " + std::to_string(m.smjmw.smw) + ", " +
               std::to_string(m.iflt.nf) + " sub-faults, nom " + std::to_string(m.freq.nom) + ", " +
               std::to_string(m.obs.nob) + " observation points>";
      });
}

void bind_scenario_functions(py::module_& m) {
  m.def("read_scenario", &read, py::arg("path"),
        R"(Reads and checks an input file of duvore2013 with the program's reading rules.

Returns a Scenario with its fault model built with the file's rupture-time seed. Raises
InputError (a ValueError) for a missing or malformed file with the program's message, which
names the file and line ("varnak2x-in.csv:3: cannot read the time step: ..."), and RunStop for
the program's own stops (" from Indat: ..."). The reader's warnings (a read continued on the
next line) come as UserWarning.)");

  m.def("realization_seeds", &realization, py::arg("scenario"), py::arg("r"),
        R"(The seeds (phase, rupture) of realization r of duvore-ensemble.

Realization 0 is the input file's; realization r starts both streams r times the draws of one
realization further on, so realizations share no random number. Use them with
scenario.with_seeds(*duvore.realization_seeds(scenario, r)). Raises IndexError beyond the
generator's period.)");
}

}  // namespace

void bind_scenario(py::module_& m) {
  ScenarioClass cls(m, "Scenario",
                    R"(A scenario read from an input file of duvore2013, with its fault model built.

Read one with duvore.read_scenario(path). Lengths are in m, times in s, angles in degrees,
frequencies in Hz. The scenario is not changed by any function; with_seeds gives a new one.)");
  add_source_properties(cls);
  add_grid_properties(cls);
  add_seed_properties(cls);
  bind_scenario_functions(m);
}

}  // namespace duvore::python
