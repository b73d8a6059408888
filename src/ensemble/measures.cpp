#include "ensemble/measures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "fmtio/format.h"
#include "model/parallel.h"
#include "wave/response.h"
#include "wave/time_step.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

double as_result_value_by_text(double v) {
  char buf[12];
  fmtio::put_exponent(buf, v, 12, 5);
  return wave::parse_real_field(std::string_view(buf, sizeof buf));
}

double as_result_value(double v) {
  if (v == 0) return 0.0;           // E12.5 writes a negative zero without its sign
  if (!std::isfinite(v)) return v;  // the synthesis stops before such a value reaches here
  // E12.5 holds the five significant digits that to_chars gives (put_exponent is made of it),
  // and reading the decimal back by from_chars rounds as strtod does: to the nearest double.
  char buf[32];
  const auto printed =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 4);
  double r = 0;
  const auto read = std::from_chars(buf, printed.ptr, r);
  if (printed.ec != std::errc() || read.ec != std::errc() || read.ptr != printed.ptr)
    return as_result_value_by_text(v);
  return v < 0 ? -r : r;
}

double as_result_dom(double dom) {
  char buf[10];
  fmtio::put_fixed(buf, dom, 10, 6);
  return wave::parse_real_field(std::string_view(buf, sizeof buf));
}

std::optional<wave::ListingGrid> as_listing_grid(int nt, double dt, int nom, double dom) {
  // The listing prints the step as F8.4 and dom as F10.7.
  const auto printed = [](double v, int width, int decimals) {
    char buf[16];
    fmtio::put_fixed(buf, v, width, decimals);
    return wave::parse_real_field(std::string_view(buf, static_cast<std::size_t>(width)));
  };
  wave::ListingGrid g;
  try {
    g.dt = printed(dt, 8, 4);
    g.dom = printed(dom, 10, 7);
  } catch (const wave::WaveError&) {
    return std::nullopt;  // asterisks
  }
  g.nt = nt;
  g.nom = nom;
  g.place = "the run listing:0";
  return g;
}

std::string period_label(double period) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", period);
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::vector<Column> measure_columns(const std::vector<double>& periods) {
  std::vector<Column> c;
  const std::pair<const char*, Quantity> peaks[] = {{"PGA", Quantity::acceleration},
                                                    {"PGV", Quantity::velocity},
                                                    {"PGD", Quantity::displacement}};
  for (const auto& [name, q] : peaks)
    for (const char* component : {"x", "y", "z", "RotD50", "RotD100"})
      c.push_back({std::string(name) + "-" + component, q});
  for (double t : periods)
    c.push_back({"PSA-RotD50-" + period_label(t) + "s", Quantity::acceleration});
  c.push_back({"JMA level", Quantity::jma_level});
  c.push_back({"JMA intensity computed", Quantity::intensity});
  c.push_back({"JMA intensity", Quantity::intensity});
  return c;
}

const char* unit_of(Quantity q, const wave::UnitScale& scale) {
  switch (q) {
    case Quantity::acceleration:
      return scale.acc_name;
    case Quantity::velocity:
      return scale.vel_name;
    case Quantity::displacement:
      return scale.disp_name;
    case Quantity::jma_level:
      return "cm/s2";
    case Quantity::intensity:
      break;
  }
  return "";
}

double factor_of(Quantity q, const wave::UnitScale& scale) {
  switch (q) {
    case Quantity::acceleration:
      return scale.acc;
    case Quantity::velocity:
      return scale.vel;
    case Quantity::displacement:
      return scale.disp;
    case Quantity::jma_level:
    case Quantity::intensity:
      break;
  }
  return 1;
}

std::string column_heading(const Column& c, const wave::UnitScale& scale) {
  const std::string unit = unit_of(c.quantity, scale);
  return unit.empty() ? c.name : c.name + "(" + unit + ")";
}

void site_values(const wave::PointMeasures& m, double* out) {
  const std::array<double, 3>* peaks[] = {&m.pga, &m.pgv, &m.pgd};
  const wave::RotD* rotds[] = {&m.pga_rotd, &m.pgv_rotd, &m.pgd_rotd};
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) *out++ = (*peaks[q])[c];
    *out++ = rotds[q]->rotd50;
    *out++ = rotds[q]->rotd100;
  }
  for (const wave::RotD& r : m.psa_rotd) *out++ = r.rotd50;
  *out++ = m.jma_level;
  *out++ = m.jma_computed;
  *out++ = m.jma_reported;
}

Measurer::Measurer(wave::Corrections corrections, double damping,
                   std::optional<wave::ListingGrid> listing)
    : corrections_(std::move(corrections)),
      damping_(damping),
      listing_(std::move(listing)),
      periods_(wave::standard_periods()),
      columns_(measure_columns(periods_)) {}

void Measurer::fit_kappa(KappaGrid grid) { kappa_grid_ = std::move(grid); }

void Measurer::measure(const wave::ResultSpectra& spectra, std::vector<double>& values) const {
  const int n = spectra.nob;
  const auto width = static_cast<std::size_t>(columns());
  values.assign(static_cast<std::size_t>(n) * width, 0.0);
  if (n == 0) return;
  // Records as duvore-wave makes them for the result file beside its run listing, with the
  // time step it finds there: tapered, padded, corrected and integrated from rest.
  const double dt = wave::exact_time_step(spectra, listing_).dt;
  const wave::RecordSynthesis synthesis(spectra.nom, dt, corrections_);
  std::optional<KappaRecords> kappa;
  if (kappa_grid_) kappa.emplace(*kappa_grid_, spectra.nom, dt, corrections_, damping_);
  std::exception_ptr failure;
  std::mutex failure_mutex;
  DUVORE_OMP("omp parallel for schedule(dynamic)")
  for (int iob = 0; iob < n; ++iob) {
    try {
      const auto point = wave::point_spectra(spectra, iob, wave::SignConvention::minus_iwt, {});
      double* out = values.data() + static_cast<std::size_t>(iob) * width;
      const wave::Motion motion = synthesis.motion(point);
      site_values(wave::measure_point(motion, periods_, damping_), out);
      if (waveform_samples_ > 0) {
        double* acc = out + waveform_offset();
        for (const std::vector<double>& c : motion.acc) {
          std::copy_n(c.begin(), std::min<std::size_t>(c.size(), waveform_samples_), acc);
          acc += waveform_samples_;
        }
      }
      if (kappa) kappa->measure(point, out + columns_.size());
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace duvore::ensemble
