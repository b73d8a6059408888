#include <algorithm>
#include <cctype>

#include "gmpe/bssa14.h"
#include "gmpe/geometry.h"
#include "gmpe/si_midorikawa_1999.h"
#include "python/scenario.h"
#include "wave/comparison.h"

namespace duvore::python {
namespace {

gmpe::Measure measure_of(const py::object& measure) {
  if (py::isinstance<py::str>(measure)) {
    std::string name = measure.cast<std::string>();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (name == "PGA") return {gmpe::Quantity::pga, 0};
    if (name == "PGV") return {gmpe::Quantity::pgv, 0};
    throw py::value_error("measure: expected \"PGA\", \"PGV\" or a period in s (PSA), found \"" +
                          measure.cast<std::string>() + "\"");
  }
  const double period = measure.cast<double>();
  if (!(period > 0)) throw py::value_error("measure: a period must be > 0 s");
  return {gmpe::Quantity::psa, period};
}

gmpe::Mechanism mechanism_of(const std::string& name) {
  for (gmpe::Mechanism m : {gmpe::Mechanism::unspecified, gmpe::Mechanism::strike_slip,
                            gmpe::Mechanism::normal, gmpe::Mechanism::reverse})
    if (name == gmpe::mechanism_name(m)) return m;
  throw py::value_error(
      "mechanism: expected \"unspecified\", \"strike-slip\", \"normal\" or \"reverse\", found \"" +
      name + "\"");
}

// Medians and standard deviations of `model` over the broadcast of the arguments' arrays;
// site_of and eq_of make the site and the earthquake of one element from its values.
template <class Make>
py::tuple predict(const gmpe::GroundMotionModel& model, const py::object& measure_arg,
                  std::initializer_list<py::object> arguments, const Make& make) {
  const gmpe::Measure measure = measure_of(measure_arg);
  if (!model.supports(measure))
    throw py::value_error(model.name() + " does not predict this measure");
  const py::module_ np = py::module_::import("numpy");
  py::list as_arrays;
  for (const py::object& a : arguments) as_arrays.append(np.attr("asarray")(a, "float64"));
  const py::tuple b = np.attr("broadcast_arrays")(*as_arrays);
  using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;
  std::vector<Array> in;
  for (const py::handle h : b) {
    // numpy.array keeps a 0-d array 0-d (ascontiguousarray would make it 1-d).
    const py::object copy = np.attr("array")(h, "float64", py::arg("order") = "C");
    in.push_back(py::cast<Array>(copy));
  }
  const std::vector<py::ssize_t> shape(in.front().shape(), in.front().shape() + in.front().ndim());
  py::array_t<double> median(shape), sigma(shape);
  const py::ssize_t n = in.front().size();
  std::vector<const double*> v;
  v.reserve(in.size());
  for (const auto& a : in) v.push_back(a.data());
  double* med = median.mutable_data();
  double* sig = sigma.mutable_data();
  std::vector<double> x(v.size());
  for (py::ssize_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < v.size(); ++j) x[j] = v[j][i];
    const auto [eq, site] = make(x);
    const gmpe::Prediction p = model.predict(eq, site, measure);
    med[i] = p.median;
    sig[i] = p.sigma;
  }
  if (median.ndim() == 0) return py::make_tuple(*med, *sig);
  return py::make_tuple(median, sigma);
}

py::dict earthquake_of(const PyScenario& s) {
  const wave::GmpeScenario g = wave::gmpe_scenario(s.scenario);
  py::dict d;
  d["mw"] = g.earthquake.mw;
  d["mechanism"] = gmpe::mechanism_name(g.earthquake.mechanism);
  d["rake"] = g.rake;
  d["dip"] = g.earthquake.dip;
  d["ztor"] = g.earthquake.ztor;
  d["width"] = g.earthquake.width;
  d["depth"] = g.earthquake.depth;
  return d;
}

py::dict distances_of(const PyScenario& s, const py::object& points_arg) {
  const wave::GmpeScenario g = wave::gmpe_scenario(s.scenario);
  const std::vector<Point> points = points_of(s, points_arg);
  const auto n = static_cast<py::ssize_t>(points.size());
  py::array_t<double> rrup(n), rjb(n), rx(n), ry0(n);
  for (py::ssize_t i = 0; i < n; ++i) {
    const Point& p = points[static_cast<std::size_t>(i)];
    const gmpe::Distances d = gmpe::distances(g.plane, {p.x, p.y, p.z});
    rrup.mutable_at(i) = d.rrup;
    rjb.mutable_at(i) = d.rjb;
    rx.mutable_at(i) = d.rx;
    ry0.mutable_at(i) = d.ry0;
  }
  py::dict d;
  d["rrup"] = rrup;
  d["rjb"] = rjb;
  d["rx"] = rx;
  d["ry0"] = ry0;
  return d;
}

}  // namespace

void bind_gmpe(py::module_& m) {
  m.def("distances", &distances_of, py::arg("scenario"), py::arg("points") = py::none(),
        R"(Source-to-site distances of the scenario's fault plane, in km.

points: array (n, 3) of x, y, z in m, or None for the input file's observation points. Returns
a dict of arrays (n,): rrup (closest distance to the plane), rjb (Joyner-Boore), rx (from the
top edge's trace, positive on the hanging wall), ry0 (beyond the nearer end, along strike).)");

  py::module_ g =
      m.def_submodule("gmpe", R"(Empirical ground-motion models, vectorised over numpy arrays.

Medians in m/s^2 (PGA, PSA) and m/s (PGV); sigma is the total standard deviation of ln.
Arguments broadcast against each other as numpy arrays do.)");

  g.def("earthquake", &earthquake_of, py::arg("scenario"),
        R"(The scenario as the models see it: a dict of mw, mechanism (from the mean rake of the
slipping sub-faults), rake (degrees), dip (degrees), ztor (depth of the top edge, km), width
(km) and depth (of the centre of the plane, km), as duvore-wave --gmpe takes them.)");

  g.def(
      "bssa14",
      [](const py::object& measure, const py::object& mw, const py::object& rjb,
         const py::object& vs30, const std::string& mechanism, const std::string& region) {
        gmpe::Bssa14::Region r = gmpe::Bssa14::Region::global;
        if (region == "china-turkey")
          r = gmpe::Bssa14::Region::china_turkey;
        else if (region == "italy-japan")
          r = gmpe::Bssa14::Region::italy_japan;
        else if (region != "global")
          throw py::value_error(
              "region: expected \"global\", \"china-turkey\" or \"italy-japan\", found \"" +
              region + "\"");
        const gmpe::Bssa14 model(r);
        const gmpe::Mechanism mech = mechanism_of(mechanism);
        return predict(model, measure, {mw, rjb, vs30}, [mech](const std::vector<double>& x) {
          gmpe::Earthquake eq;
          eq.mw = x[0];
          eq.mechanism = mech;
          gmpe::Site site;
          site.distances.rjb = x[1];
          site.vs30 = x[2];
          return std::pair{eq, site};
        });
      },
      py::arg("measure"), py::arg("mw"), py::arg("rjb"), py::arg("vs30") = 760.0,
      py::arg("mechanism") = "unspecified", py::arg("region") = "global",
      R"(Boore, Stewart, Seyhan and Atkinson (2014): RotD50 median and sigma.

measure: "PGA", "PGV" or a period in s (5 %-damped PSA, 0.01 to 10 s). mw, rjb (km), vs30
(m/s): numbers or arrays. mechanism: "unspecified", "strike-slip", "normal" or "reverse";
region: "global", "china-turkey" or "italy-japan". Returns (median, sigma).)");

  g.def(
      "si_midorikawa_1999",
      [](const py::object& measure, const py::object& mw, const py::object& rrup,
         const py::object& depth, const py::object& vs30) {
        const gmpe::SiMidorikawa1999 model;
        return predict(model, measure, {mw, rrup, depth, vs30}, [](const std::vector<double>& x) {
          gmpe::Earthquake eq;
          eq.mw = x[0];
          eq.depth = x[2];
          gmpe::Site site;
          site.distances.rrup = x[1];
          site.vs30 = x[3];
          return std::pair{eq, site};
        });
      },
      py::arg("measure"), py::arg("mw"), py::arg("rrup"), py::arg("depth"), py::arg("vs30") = 760.0,
      R"(Si and Midorikawa (1999), crustal events: median and sigma of the larger horizontal peak.

measure: "PGA" or "PGV". mw, rrup (km), depth (of the fault plane's centre, km), vs30 (m/s,
for PGV only): numbers or arrays. Returns (median, sigma).)");
}

}  // namespace duvore::python
