// The intensity measures of an ensemble's sites, computed with the companion tool's waveform
// and intensity-measure code from spectra in memory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/kappa_fit.h"
#include "ensemble/waveform_motions.h"
#include "wave/corrections.h"
#include "wave/intensity.h"
#include "wave/result_file.h"
#include "wave/time_step.h"
#include "wave/waveform.h"

namespace duvore::ensemble {

// The value the result file holds for a spectrum value v: v written as E12.5 and read back
// as duvore-wave reads it; and the same for the frequency step, written as F10.6. The ensemble
// takes the simulated spectra through these, so that its measures are exactly those that
// duvore-wave computes from a result file of the same realization.
double as_result_value(double v);
double as_result_dom(double dom);

// The time grid of a run as its listing prints it (the step to four decimals, dom to seven), or
// none when those fields would not hold the values.
std::optional<wave::ListingGrid> as_listing_grid(int nt, double dt, int nom, double dom);
// as_result_value the straightforward way, through the result file's text (the reference of
// the test; as_result_value takes a shorter path to the same number).
double as_result_value_by_text(double v);

// What a column holds, which decides its unit.
enum class Quantity { acceleration, velocity, displacement, jma_level, intensity };

struct Column {
  std::string name;  // without the unit: "PGA-RotD50", "PSA-RotD50-1.0s", "JMA level"
  Quantity quantity;
};

// The columns of a site's measures, in order: PGA, PGV and PGD of x, y, z and their RotD50
// and RotD100; PSA (RotD50) at each period; the JMA level (cm/s2), the computed intensity and
// the intensity as reported.
std::vector<Column> measure_columns(const std::vector<double>& periods);

// A period as the column names write it: four significant digits, at least one decimal
// ("0.01", "0.01122", "1.0", "10.0").
std::string period_label(double period);

// The unit of a column in `scale` ("m/s2", "cm/s", "cm/s2", "" for intensities) and the factor
// from the SI value.
const char* unit_of(Quantity q, const wave::UnitScale& scale);
double factor_of(Quantity q, const wave::UnitScale& scale);

// A column's name with its unit in parentheses: "PGA-RotD50(m/s2)", "JMA intensity".
std::string column_heading(const Column& c, const wave::UnitScale& scale);

// The values of one site in the order of measure_columns, in SI units (m/s2, m/s, m), the JMA
// level in cm/s2.
void site_values(const wave::PointMeasures& m, double* out);

// The intensity measures of every point of `spectra` (ordinary convention, as point_spectra
// reads it with SignConvention::minus_iwt): corrections, time histories and measures exactly
// as duvore-wave computes them. Points are spread over threads; each point's values are the
// same whatever the thread count.
class Measurer {
 public:
  // listing: the run's time grid as its listing prints it (as_listing_grid), from which the
  // time step is found as duvore-wave finds it beside the run listing; without one, from the
  // result file's dom alone. nom and dom: the scenario's frequencies and its dom as the result
  // file holds it (as_result_dom); the time step, the record synthesis and the oscillators are
  // made once here for every block of the scenario.
  Measurer(wave::Corrections corrections, double damping, std::optional<wave::ListingGrid> listing,
           int nom, double dom);
  ~Measurer();
  Measurer(const Measurer&) = delete;
  Measurer& operator=(const Measurer&) = delete;
  // --fit-kappa: each site's values go on, after the columns of the tables, with the fit's
  // values (KappaRecords) on `grid`.
  void fit_kappa(KappaGrid grid);
  const std::optional<KappaGrid>& kappa_grid() const { return kappa_grid_; }
  // The values stored per site: the columns of the tables, then the fit's.
  // --waveforms: each site's values end with its corrected time histories, x, y, z of
  // `samples` each, of every motion chosen (acceleration m/s2, velocity m/s, displacement m, in
  // that order), which the part files carry to the HDF5 file.
  void keep_waveforms(int samples, WaveformMotions motions = {}) {
    waveform_samples_ = samples;
    waveform_motions_ = motions;
  }
  int waveform_samples() const { return waveform_samples_; }
  const WaveformMotions& waveform_motions() const { return waveform_motions_; }
  // Where a site's acceleration begins among its values.
  std::size_t waveform_offset() const {
    return columns_.size() + (kappa_grid_ ? kappa_grid_->values() : 0);
  }
  int columns() const {
    return static_cast<int>(waveform_offset() +
                            3 * static_cast<std::size_t>(waveform_samples_) *
                                static_cast<std::size_t>(waveform_motions_.count()));
  }
  // The columns of the tables (the first of columns()).
  const std::vector<Column>& column_list() const { return columns_; }
  const std::vector<double>& periods() const { return periods_; }
  const wave::Corrections& corrections() const { return corrections_; }
  double damping() const { return damping_; }
  // values[point * columns() + c]; resized to spectra.nob * columns(). The spectra have the
  // scenario's nom and dom. Each thread keeps its buffers for the whole block: no allocation
  // per site.
  void measure(const wave::ResultSpectra& spectra, std::vector<double>& values) const;

 private:
  struct Tools;
  wave::Corrections corrections_;
  double damping_;
  std::optional<wave::ListingGrid> listing_;
  std::vector<double> periods_;
  std::vector<Column> columns_;
  int nom_;
  double dom_;
  std::unique_ptr<Tools> tools_;  // none when the time step cannot be found (measure throws)
  std::string failure_;           // why not
  std::optional<KappaGrid> kappa_grid_;
  int waveform_samples_ = 0;
  WaveformMotions waveform_motions_;
};

}  // namespace duvore::ensemble
