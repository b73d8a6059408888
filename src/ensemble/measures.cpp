#include "ensemble/measures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "fmtio/file_formats.h"
#include "fmtio/format.h"
#include "fmtio/printf.h"
#include "model/parallel.h"
#include "wave/jma.h"
#include "wave/oscillator_bank.h"
#include "wave/response.h"
#include "wave/time_step.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

double as_result_value_by_text(double v) {
  constexpr fmtio::FieldFormat f = fmtio::result_value_format;
  char buf[f.width];
  fmtio::put_exponent(buf, v, f.width, f.digits);
  return wave::parse_real_field(std::string_view(buf, sizeof buf));
}

namespace {

// The powers of ten that are doubles exactly.
constexpr std::array<double, 23> exact_powers_of_ten = [] {
  std::array<double, 23> p{};
  double x = 1;
  for (double& v : p) v = x, x *= 10;
  return p;
}();

}  // namespace

double as_result_value(double v) {
  if (v == 0) return 0.0;           // E12.5 writes a negative zero without its sign
  if (!std::isfinite(v)) return v;  // the synthesis stops before such a value reaches here
  // E12.5 shows the digits m of exponent_digits as m x 10^q, and the reader rounds that
  // decimal to the nearest double. With |q| <= 22, m (five digits) and 10^|q| are doubles
  // exactly, so one product or quotient, rounded to nearest, is that double.
  constexpr int digits = fmtio::result_value_format.digits;
  std::uint64_t m = 0;
  int e10 = 0;
  double r = 0;
  if (fmtio::exponent_digits(std::fabs(v), digits, m, e10)) {
    const int q = e10 + 1 - digits;
    const auto md = static_cast<double>(m);
    if (q >= 0 && q <= 22)
      r = md * exact_powers_of_ten[static_cast<std::size_t>(q)];
    else if (q < 0 && q >= -22)
      r = md / exact_powers_of_ten[static_cast<std::size_t>(-q)];
    else
      return as_result_value_by_text(v);
    return v < 0 ? -r : r;
  }
  return as_result_value_by_text(v);
}

double as_result_dom(double dom) {
  constexpr fmtio::FieldFormat f = fmtio::result_dom_format;
  char buf[f.width];
  fmtio::put_fixed(buf, dom, f.width, f.digits);
  return wave::parse_real_field(std::string_view(buf, sizeof buf));
}

std::optional<wave::ListingGrid> as_listing_grid(int nt, double dt, int nom, double dom) {
  // The listing prints the step and dom as Fw.d.
  const auto printed = [](double v, fmtio::FieldFormat f) {
    char buf[32];
    fmtio::put_fixed(buf, v, f.width, f.digits);
    return wave::parse_real_field(std::string_view(buf, static_cast<std::size_t>(f.width)));
  };
  wave::ListingGrid g;
  try {
    g.dt = printed(dt, fmtio::listing_dt_format);
    g.dom = printed(dom, fmtio::listing_dom_format);
  } catch (const wave::WaveError&) {
    return std::nullopt;  // asterisks
  }
  g.nt = nt;
  g.nom = nom;
  g.place = "the run listing:0";
  return g;
}

std::string period_label(double period) {
  std::string s = fmtio::printf_string("%.4g", period);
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

// What the measures of every site take, made once per scenario.
struct Measurer::Tools {
  double dt;
  wave::RecordSynthesis synthesis;
  wave::OscillatorBank bank;
};

Measurer::Measurer(wave::Corrections corrections, double damping,
                   std::optional<wave::ListingGrid> listing, int nom, double dom)
    : corrections_(std::move(corrections)),
      damping_(damping),
      listing_(std::move(listing)),
      periods_(wave::standard_periods()),
      columns_(measure_columns(periods_)),
      nom_(nom),
      dom_(dom) {
  // Records as duvore-wave makes them for the result file beside its run listing, with the
  // time step it finds there: tapered, padded, corrected and integrated from rest.
  wave::ResultSpectra grid;
  grid.nom = nom;
  grid.dom = dom;
  try {
    const double dt = wave::exact_time_step(grid, listing_).dt;
    tools_ = std::make_unique<Tools>(Tools{dt, wave::RecordSynthesis(nom, dt, corrections_),
                                           wave::OscillatorBank(dt, periods_, damping_)});
  } catch (const wave::WaveError& e) {
    failure_ = e.what();  // thrown by measure, in the task, as before
  }
}

Measurer::~Measurer() = default;

namespace {

// The measures of measure_point that the ensemble writes (site_values), the same doubles:
// peaks and RotD of the time histories, RotD50 of the response spectrum (OscillatorBank), the
// JMA intensity. The response spectra of the single components, which measure_point also
// computes, are not written by the ensemble and not computed here.
void site_measures(const wave::Motion& m, const wave::OscillatorBank& bank,
                   wave::OscillatorWorkspace& ws, std::vector<wave::RotD>& psa, double* out) {
  const std::vector<double>* series[] = {m.acc.data(), m.vel.data(), m.disp.data()};
  for (const std::vector<double>* s : series) {
    for (int c = 0; c < 3; ++c) *out++ = wave::peak(s[c]);
    const wave::RotD d = wave::rotd(s[0], s[1]);
    *out++ = d.rotd50;
    *out++ = d.rotd100;
  }
  bank.psa_rotd(m.acc[0], m.acc[1], ws, psa);
  for (const wave::RotD& r : psa) *out++ = r.rotd50;
  const double level = 100 * wave::jma_level(m.jma[0], m.jma[1], m.jma[2], m.grid.dt);
  const double computed = wave::jma_intensity(level);
  *out++ = level;
  *out++ = computed;
  *out++ = wave::jma_reported(computed);
}

}  // namespace

void Measurer::fit_kappa(KappaGrid grid) { kappa_grid_ = std::move(grid); }

void Measurer::measure(const wave::ResultSpectra& spectra, std::vector<double>& values) const {
  const int n = spectra.nob;
  const auto width = static_cast<std::size_t>(columns());
  values.assign(static_cast<std::size_t>(n) * width, 0.0);
  if (n == 0) return;
  if (!tools_) throw wave::WaveError(failure_);
  if (spectra.nom != nom_ || spectra.dom != dom_)
    throw std::logic_error("Measurer: spectra of another time grid");
  const wave::RecordSynthesis& synthesis = tools_->synthesis;
  std::optional<KappaRecords> kappa;
  if (kappa_grid_)
    kappa.emplace(*kappa_grid_, spectra.nom, tools_->dt, corrections_, damping_,
                  synthesis.transforms());
  std::exception_ptr failure;
  std::mutex failure_mutex;
  DUVORE_OMP("omp parallel") {
    // Buffers of this thread for the whole block.
    wave::RecordWorkspace record = synthesis.workspace();
    wave::Motion motion;
    wave::OscillatorWorkspace oscillators;
    std::vector<wave::RotD> psa;
    DUVORE_OMP("omp for schedule(dynamic)")
    for (int iob = 0; iob < n; ++iob) {
      try {
        // The point's spectra as point_spectra gives them without corrections (the gain 1
        // leaves every value as read): zero below iom1.
        wave::load_point_spectra(spectra, iob, record);
        synthesis.motion_into(record, motion);
        double* out = values.data() + static_cast<std::size_t>(iob) * width;
        site_measures(motion, tools_->bank, oscillators, psa, out);
        if (waveform_samples_ > 0) {
          double* record = out + waveform_offset();
          const std::array<const std::array<std::vector<double>, 3>*, 3> kinds{
              &motion.acc, &motion.vel, &motion.disp};
          for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (!waveform_motions_.chosen[k]) continue;
            for (const std::vector<double>& c : *kinds[k]) {
              std::copy_n(c.begin(), std::min<std::size_t>(c.size(), waveform_samples_), record);
              record += waveform_samples_;
            }
          }
        }
        if (kappa) kappa->measure(record.spectra, out + columns_.size());
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace duvore::ensemble
