// --fit-kappa: the high-frequency decay exp(-pi kappa0 f) (Anderson and Hough, 1984) that brings
// an ensemble closest to the ground-motion models at short periods, found without simulating
// again: the spectra of every realization and site are taken to records once more with each
// kappa0 of a grid, by the companion tool's own correction (wave::Corrections::kappa), and the
// fit keeps the kappa0 whose mean squared bias over PGA and PSA up to 1 s is least.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/complex.h"
#include "wave/corrections.h"
#include "wave/waveform.h"

namespace duvore::ensemble {

// The kappa0 searched (s) and the measures of the fit: PGA and PSA (RotD50 of the horizontal
// pair, as BSSA14 predicts them) at `periods`.
struct KappaGrid {
  std::vector<double> kappas;
  std::vector<double> periods;
  std::size_t measures() const { return 1 + periods.size(); }
  // Values per site: measures() for each kappa0, kappa0 outer.
  std::size_t values() const { return kappas.size() * measures(); }
};

// 0 to 0.1 s in steps of 0.005 s, which covers the kappa0 reported for rock and stiff sites
// (Ktenidou, Cotton, Abrahamson and Anderson, 2014, Taxonomy of kappa, Seismological Research
// Letters 85(1), 135-146); the periods of `periods` up to 1 s at five per decade, 10^(i/5 - 2)
// for i = 0 ... 10 (every fourth of the tool's 20 per decade), so that the 21 records per site
// and realization cost some four times the site's other measures rather than twelve.
KappaGrid kappa_grid(const std::vector<double>& periods);

// The fit's values of one point: for each kappa0 of the grid, PGA (RotD50) and PSA (RotD50) at
// the grid's periods of the record with exp(-pi kappa0 f) in place of the run's own kappa (the
// other corrections as given), in SI units.
class KappaRecords {
 public:
  // The records share one set of transforms, `transforms` where it fits (RecordSynthesis).
  KappaRecords(const KappaGrid& grid, int nom, double dt, const wave::Corrections& corrections,
               double damping, std::shared_ptr<const wave::RecordTransforms> transforms = nullptr);
  // spectra[c][k - 1], k = 1 ... nom, ordinary convention, without corrections; out holds
  // grid.values() numbers.
  void measure(const std::array<std::vector<cplx>, 3>& spectra, double* out) const;

 private:
  const KappaGrid* grid_;
  double damping_;
  std::vector<wave::RecordSynthesis> records_;
};

// The fit over the sites and realizations.
class KappaFit {
 public:
  explicit KappaFit(KappaGrid grid) : grid_(std::move(grid)) {}
  const KappaGrid& grid() const { return grid_; }

  // One site: per realization the fit's values (KappaRecords) and the measures of the run's own
  // records (PGA, then PSA at the grid's periods), and the model's medians of the same
  // measures at the site. A site with a value that is not positive is left out.
  void add_site(std::span<const double* const> grid_values,
                std::span<const std::vector<double>> own_values, std::span<const double> medians);

  struct Result {
    std::size_t sites = 0, realizations = 0;
    std::vector<double> mean_squared;       // per kappa0: mean over the measures of bias^2
    std::size_t best = 0;                   // the kappa0 of the least (the smaller on a tie)
    std::vector<std::vector<double>> bias;  // [kappa0][measure]: mean ln(value / median)
    std::vector<double> own_bias;           // the run's own records
    double own_mean_squared = 0;
  };
  Result result() const;

 private:
  KappaGrid grid_;
  std::size_t sites_ = 0, realizations_ = 0;
  std::vector<double> sums_, own_sums_;  // of ln(value / median), [kappa0][measure] and [measure]
};

// The two tables of the fit: per measure the bias before (the run's records) and after (with
// the kappa0 found), and per kappa0 of the grid the mean squared bias.
std::string kappa_csv(const std::vector<std::string>& header, const KappaFit::Result& r,
                      const KappaGrid& grid, const std::string& model);
std::string kappa_search_csv(const std::vector<std::string>& header, const KappaFit::Result& r,
                             const KappaGrid& grid);

}  // namespace duvore::ensemble
