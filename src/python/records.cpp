#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "fmtio/whole_file.h"
#include "model/parallel.h"
#include "python/simulation.h"
#include "wave/corrections.h"
#include "wave/intensity.h"
#include "wave/response.h"
#include "wave/study_options.h"
#include "wave/time_step.h"
#include "wave/wave_error.h"
#include "wave/waveform.h"

namespace duvore::python {
namespace {

namespace fs = std::filesystem;

struct PyRecords {
  std::vector<wave::Motion> motions;  // per point
  wave::TimeGrid grid;
  int padded = 0;
  std::string corrections;
};

struct PyMeasures {
  std::vector<wave::PointMeasures> points;
};

// Runs body(i) for i = 0 ... n - 1 on the program's threads; the first exception is rethrown.
template <class Body>
void for_points(int n, const Body& body) {
  std::exception_ptr failure;
  std::mutex failure_mutex;
  DUVORE_OMP("omp parallel for schedule(dynamic)")
  for (int i = 0; i < n; ++i) {
    try {
      body(i);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// A (samples, points, 3) array of one quantity of every point's motion.
py::array_t<double> series(const PyRecords& r,
                           std::array<std::vector<double>, 3> wave::Motion::*q) {
  const auto n = static_cast<py::ssize_t>(r.grid.n);
  const auto np = static_cast<py::ssize_t>(r.motions.size());
  py::array_t<double> a({n, np, py::ssize_t{3}});
  double* out = a.mutable_data();
  for (py::ssize_t i = 0; i < np; ++i)
    for (int c = 0; c < 3; ++c) {
      const std::vector<double>& x = (r.motions[static_cast<std::size_t>(i)].*q)[c];
      for (py::ssize_t j = 0; j < n; ++j)
        out[(j * np + i) * 3 + c] = x[static_cast<std::size_t>(j)];
    }
  return read_only(a);
}

wave::Corrections corrections_of(bool free_surface, const std::optional<std::string>& site,
                                 std::optional<double> kappa, std::optional<double> highpass,
                                 std::optional<double> lowpass) {
  // The ranges duvore-wave accepts for its options.
  if (kappa && !(*kappa >= 0 && *kappa < 1))
    throw py::value_error("kappa: expected 0 <= K < 1 s, found " + std::to_string(*kappa));
  if ((highpass && !(*highpass > 0)) || (lowpass && !(*lowpass > 0)))
    throw py::value_error("highpass, lowpass: the corner frequency must be positive");
  if (highpass && lowpass && !(*highpass < *lowpass))
    throw py::value_error("highpass must be below lowpass");
  if (site && site->empty()) throw py::value_error("site: empty file name");
  wave::CorrectionOptions options;
  options.free_surface = free_surface;
  options.site_file = site.value_or("");
  options.kappa = kappa;
  options.highpass = highpass;
  options.lowpass = lowpass;
  std::optional<double> site_vs30;
  return wave::build_corrections(options, site_vs30);
}

PyRecords records_of(const PySpectra& s, std::optional<double> dt, bool free_surface,
                     const std::optional<std::string>& site, std::optional<double> kappa,
                     std::optional<double> highpass, std::optional<double> lowpass) {
  const wave::Corrections corrections =
      corrections_of(free_surface, site, kappa, highpass, lowpass);
  const double step = dt ? *dt : s.dt;
  if (!(step > 0)) throw py::value_error("dt: the time step must be > 0");
  const wave::ResultSpectra r = s.result_spectra();
  PyRecords out;
  out.corrections = wave::describe_corrections(corrections);
  out.motions.resize(static_cast<std::size_t>(r.nob));
  {
    const py::gil_scoped_release release;
    const wave::RecordSynthesis synthesis(r.nom, step, corrections);
    out.grid = synthesis.grid();
    out.padded = synthesis.padded_length();
    for_points(r.nob, [&](int i) {
      out.motions[static_cast<std::size_t>(i)] =
          synthesis.motion(wave::point_spectra(r, i, wave::SignConvention::minus_iwt, {}));
    });
  }
  return out;
}

PyMeasures measures_of(const PyRecords& r, const std::optional<std::vector<double>>& periods,
                       double damping) {
  if (!(damping >= 0 && damping < 1))
    throw py::value_error("damping: expected a ratio 0 <= Z < 1, found " + std::to_string(damping));
  const std::vector<double> t = periods ? *periods : wave::standard_periods();
  for (double p : t)
    if (!(p > 0) || !std::isfinite(p)) throw py::value_error("periods: expected periods > 0 s");
  PyMeasures out;
  out.points.resize(r.motions.size());
  const py::gil_scoped_release release;
  for_points(static_cast<int>(r.motions.size()), [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    out.points[k] = wave::measure_point(r.motions[k], t, damping);
  });
  return out;
}

PySpectra read_result(const std::string& path, const std::optional<std::string>& sign_arg) {
  std::optional<wave::SignConvention> sign;
  if (sign_arg) {
    if (*sign_arg == "changed")
      sign = wave::SignConvention::minus_iwt;
    else if (*sign_arg == "unchanged")
      sign = wave::SignConvention::plus_iwt;
    else
      throw py::value_error("sign: expected \"changed\" or \"unchanged\", found \"" + *sign_arg +
                            "\"");
  }
  wave::ResultSpectra r;
  std::string how_signed;
  wave::TimeStep step;
  {
    const py::gil_scoped_release release;
    r = wave::read_result_file(path);
    // The run listing beside the result file, as duvore-wave reads it: the sign convention
    // (unless given) and the exact time step.
    const fs::path listing = fs::path(path).parent_path() / "fort.10";
    const std::optional<std::string> text = fmtio::read_whole_file(listing);
    std::optional<wave::ListingGrid> grid;
    if (text) {
      std::istringstream in(*text);
      grid = wave::read_listing_grid(in, listing.string());
    }
    if (sign) {
      how_signed = "sign given";
    } else {
      if (!text)
        throw wave::WaveError("cannot tell how the imaginary parts of " + path +
                              " are signed: no run listing " + listing.string() +
                              " beside it; give sign=\"changed\" or \"unchanged\"");
      std::istringstream in(*text);
      sign = wave::read_listing_sign(in, listing.string());
      if (!sign)
        throw wave::WaveError(listing.string() +
                              ": no line on the signs of the imaginary parts (\"SIGNS OF "
                              "IMAGINARY PARTS FOR RESULTS ARE ...\"); give sign=\"changed\" or "
                              "\"unchanged\"");
      how_signed = "signs from " + listing.string();
    }
    step = wave::exact_time_step(r, grid);
  }
  const auto nom = static_cast<py::ssize_t>(r.nom), n = static_cast<py::ssize_t>(r.nob);
  py::array_t<std::complex<double>> values({nom, n, py::ssize_t{3}});
  std::complex<double>* v = values.mutable_data();
  std::fill(v, v + nom * n * 3, std::complex<double>());
  for (py::ssize_t i = 0; i < n; ++i)
    for (int k = r.iom1; k <= r.nom; ++k)
      for (int c = 0; c < 3; ++c)
        v[((k - 1) * n + i) * 3 + c] = wave::to_ordinary(
            r.spectra[static_cast<std::size_t>(i)][static_cast<std::size_t>(k - r.iom1)]
                     [static_cast<std::size_t>(c)],
            *sign);
  PySpectra s;
  s.values = read_only(values);
  s.dom = r.dom;
  s.dt = step.dt;
  s.iom1 = r.iom1;
  s.source = path + " (" + how_signed + "; time step: " + step.description + ")";
  return s;
}

// Per point (points, 3) of x, y, z peaks, or (points,) of a RotD value.
py::array_t<double> per_point(const PyMeasures& m,
                              const std::function<double(const wave::PointMeasures&, int)>& f,
                              bool components) {
  const auto n = static_cast<py::ssize_t>(m.points.size());
  std::vector<py::ssize_t> shape = {n};
  if (components) shape.push_back(3);
  py::array_t<double> a(shape);
  double* out = a.mutable_data();
  for (py::ssize_t i = 0; i < n; ++i)
    for (int c = 0; c < (components ? 3 : 1); ++c)
      *out++ = f(m.points[static_cast<std::size_t>(i)], c);
  return a;
}

// Per period and point (periods, points, 3) or (periods, points).
py::array_t<double> per_period(
    const PyMeasures& m,
    const std::function<double(const wave::PointMeasures&, std::size_t, int)>& f, bool components) {
  const auto n = static_cast<py::ssize_t>(m.points.size());
  const auto np = static_cast<py::ssize_t>(m.points.empty() ? 0 : m.points.front().periods.size());
  std::vector<py::ssize_t> shape = {np, n};
  if (components) shape.push_back(3);
  py::array_t<double> a(shape);
  double* out = a.mutable_data();
  for (py::ssize_t k = 0; k < np; ++k)
    for (py::ssize_t i = 0; i < n; ++i)
      for (int c = 0; c < (components ? 3 : 1); ++c)
        *out++ = f(m.points[static_cast<std::size_t>(i)], static_cast<std::size_t>(k), c);
  return a;
}

using PM = wave::PointMeasures;
using MeasuresClass = py::class_<PyMeasures>;

void bind_records_class(py::module_& m) {
  py::class_<PyRecords>(m, "Records", R"(Time histories of every point, as duvore-wave makes them.

acc (m/s^2), vel (m/s), disp (m) and jma (the acceleration through the JMA intensity filter,
m/s^2): float arrays (samples, points, 3), components x, y, z; time (s). Read-only.)")
      .def_property_readonly(
          "acc", [](const PyRecords& r) { return series(r, &wave::Motion::acc); },
          "Acceleration (samples, points, 3), m/s^2.")
      .def_property_readonly(
          "vel", [](const PyRecords& r) { return series(r, &wave::Motion::vel); },
          "Velocity (samples, points, 3), m/s.")
      .def_property_readonly(
          "disp", [](const PyRecords& r) { return series(r, &wave::Motion::disp); },
          "Displacement (samples, points, 3), m.")
      .def_property_readonly(
          "jma", [](const PyRecords& r) { return series(r, &wave::Motion::jma); },
          "Acceleration through the JMA intensity filter (samples, points, 3), m/s^2.")
      .def_property_readonly(
          "time",
          [](const PyRecords& r) {
            py::array_t<double> t(r.grid.n);
            auto out = t.mutable_unchecked<1>();
            for (int j = 0; j < r.grid.n; ++j) out(j) = j * r.grid.dt;
            return t;
          },
          "Sample times j dt (s).")
      .def_property_readonly(
          "dt", [](const PyRecords& r) { return r.grid.dt; }, "Time step (s).")
      .def_readonly("padded_length", &PyRecords::padded,
                    "Samples of the padded record the corrections and integrations worked on.")
      .def_readonly("corrections", &PyRecords::corrections, "The corrections in words.")
      .def("__repr__", [](const PyRecords& r) {
        return "<duvore.Records: " + std::to_string(r.motions.size()) + " points, " +
               std::to_string(r.grid.n) + " samples of " + std::to_string(r.grid.dt) + " s; " +
               r.corrections + ">";
      });
}

// PGA, PGV, PGD of each component.
void add_peaks(MeasuresClass& cls) {
  cls.def_property_readonly(
         "pga",
         [](const PyMeasures& m) {
           return per_point(
               m, [](const PM& p, int c) { return p.pga[c]; }, true);
         },
         "PGA of x, y, z (points, 3), m/s^2.")
      .def_property_readonly(
          "pgv",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int c) { return p.pgv[c]; }, true);
          },
          "PGV of x, y, z (points, 3), m/s.")
      .def_property_readonly(
          "pgd",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int c) { return p.pgd[c]; }, true);
          },
          "PGD of x, y, z (points, 3), m.");
}

// RotD50 and RotD100 of the peaks.
void add_peak_rotds(MeasuresClass& cls) {
  cls.def_property_readonly(
         "pga_rotd50",
         [](const PyMeasures& m) {
           return per_point(
               m, [](const PM& p, int) { return p.pga_rotd.rotd50; }, false);
         },
         "RotD50 of PGA (points,), m/s^2.")
      .def_property_readonly(
          "pga_rotd100",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.pga_rotd.rotd100; }, false);
          },
          "RotD100 of PGA (points,), m/s^2.")
      .def_property_readonly(
          "pgv_rotd50",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.pgv_rotd.rotd50; }, false);
          },
          "RotD50 of PGV (points,), m/s.")
      .def_property_readonly(
          "pgv_rotd100",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.pgv_rotd.rotd100; }, false);
          },
          "RotD100 of PGV (points,), m/s.")
      .def_property_readonly(
          "pgd_rotd50",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.pgd_rotd.rotd50; }, false);
          },
          "RotD50 of PGD (points,), m.")
      .def_property_readonly(
          "pgd_rotd100",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.pgd_rotd.rotd100; }, false);
          },
          "RotD100 of PGD (points,), m.");
}

// The response spectra and their periods.
void add_response_spectra(MeasuresClass& cls) {
  cls.def_property_readonly(
         "periods",
         [](const PyMeasures& m) {
           return m.points.empty() ? std::vector<double>() : m.points.front().periods;
         },
         "Periods of the response spectra (s).")
      .def_property_readonly(
          "psa",
          [](const PyMeasures& m) {
            return per_period(
                m, [](const PM& p, std::size_t k, int c) { return p.psa[c][k]; }, true);
          },
          "Pseudo-spectral acceleration of x, y, z (periods, points, 3), m/s^2.")
      .def_property_readonly(
          "psa_rotd50",
          [](const PyMeasures& m) {
            return per_period(
                m, [](const PM& p, std::size_t k, int) { return p.psa_rotd[k].rotd50; }, false);
          },
          "RotD50 of PSA (periods, points), m/s^2.")
      .def_property_readonly(
          "psa_rotd100",
          [](const PyMeasures& m) {
            return per_period(
                m, [](const PM& p, std::size_t k, int) { return p.psa_rotd[k].rotd100; }, false);
          },
          "RotD100 of PSA (periods, points), m/s^2.");
}

// The JMA instrumental intensity.
void add_jma(MeasuresClass& cls) {
  cls.def_property_readonly(
         "jma_level",
         [](const PyMeasures& m) {
           return per_point(
               m, [](const PM& p, int) { return p.jma_level; }, false);
         },
         "The level the filtered vector sum exceeds for 0.3 s (points,), cm/s^2.")
      .def_property_readonly(
          "jma_intensity",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.jma_computed; }, false);
          },
          "JMA instrumental intensity 2 log10(a) + 0.94 before rounding (points,).")
      .def_property_readonly(
          "jma_reported",
          [](const PyMeasures& m) {
            return per_point(
                m, [](const PM& p, int) { return p.jma_reported; }, false);
          },
          "JMA intensity as the agency reports it (points,).")
      .def_property_readonly(
          "jma_class",
          [](const PyMeasures& m) {
            std::vector<std::string> c;
            for (const PM& p : m.points) c.push_back(p.jma_class);
            return c;
          },
          "JMA intensity class per point (\"0\" ... \"7\", \"5-\", \"5+\", ...).");
}

void bind_measures_class(py::module_& m) {
  MeasuresClass cls(m, "Measures",
                    R"(Intensity measures of every point, as duvore-wave computes them.

Peaks (points, 3) for x, y, z and RotD50/RotD100 of the horizontal pair (points,): pga (m/s^2),
pgv (m/s), pgd (m). Response spectra at `periods` (s) with `damping`: psa (periods, points, 3)
and psa_rotd50, psa_rotd100 (periods, points), m/s^2. JMA: jma_level (cm/s^2), jma_intensity
(2 log10(a) + 0.94), jma_reported (as the agency reports it) (points,), jma_class (list).)");
  add_peaks(cls);
  add_peak_rotds(cls);
  add_response_spectra(cls);
  add_jma(cls);
}

void bind_record_functions(py::module_& m) {
  m.def("records", &records_of, py::arg("spectra"), py::arg("dt") = py::none(), py::kw_only(),
        py::arg("free_surface") = false, py::arg("site") = py::none(),
        py::arg("kappa") = py::none(), py::arg("highpass") = py::none(),
        py::arg("lowpass") = py::none(),
        R"(Time histories of every point of `spectra`, exactly as duvore-wave makes them.

The acceleration is synthesised from the spectra (2 nom samples of dt, default spectra.dt),
tapered (half-cosine, first 1 % and last 5 %), padded with zeros, corrected and integrated from
rest, then cut back to its length. Corrections (off by default), as duvore-wave's options:
free_surface (x2), site (a file of frequency and factor, or a shipped table:
"generic-rock-760", "bj97-generic-rock"), kappa (s, exp(-pi kappa f)), highpass and lowpass
(Butterworth corners of order 4, zero phase, Hz). Returns Records in m/s^2, m/s, m. Computes on
the program's threads with the GIL released. Raises InputError for an unreadable site table.)");

  m.def("intensity_measures", &measures_of, py::arg("records"), py::kw_only(),
        py::arg("periods") = py::none(), py::arg("damping") = 0.05,
        R"(Intensity measures of every point of `records`, exactly as duvore-wave computes them.

PGA, PGV, PGD of each component and RotD50/RotD100 of the horizontal pair; 5 %-damped (damping)
pseudo-spectral acceleration at `periods` (s; default the standard periods of duvore-wave, 0.01 to
10 s) with its RotD50/RotD100; the JMA instrumental intensity. Returns Measures (SI units).
Computes on the program's threads with the GIL released.)");

  m.def("read_result_file", &read_result, py::arg("path"), py::arg("sign") = py::none(),
        R"(Reads a result file (grfault.axyz) as duvore-wave does.

The sign convention of its imaginary parts comes from the run listing fort.10 beside it, or
from sign ("changed" or "unchanged"); the exact time step from the listing (without one, the
step the file's six decimals of dom allow, rounded). Returns Spectra in the ordinary
convention. Raises InputError for a missing or malformed file, with the place.)");
}

}  // namespace

void bind_records(py::module_& m) {
  bind_records_class(m);
  bind_measures_class(m);
  bind_record_functions(m);
}

}  // namespace duvore::python
