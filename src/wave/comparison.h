// The comparison of a run's motions with empirical ground-motion models (--gmpe): per
// observation point and measure, the simulated value, each model's median and standard
// deviation and the natural-log residual; the mean residual (bias) over the points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gmpe/geometry.h"
#include "gmpe/model.h"
#include "model/model.h"
#include "wave/intensity.h"
#include "wave/plot.h"
#include "wave/waveform.h"

namespace duvore::wave {

// What the comparison takes from a scenario.
struct GmpeScenario {
  gmpe::FaultPlane plane;       // the whole fault plane of the input, sub-faults without slip too
  gmpe::Earthquake earthquake;  // Mw of the whole fault as the program computes it
  double rake = 0;              // mean rake of the slipping sub-faults (degrees; NaN if none)
  std::vector<gmpe::Point> points;  // the observation points
  double lowest_fmax = 0;           // the lowest fmax of a slipping sub-faults (Hz; inf if none)
};

// The only place that knows the program's records: a scenario as read_scenario returns it.
GmpeScenario gmpe_scenario(const Scenario& s);

struct ComparisonRow {
  int point = 0;  // 1-based
  gmpe::Distances distances;
  gmpe::Measure measure;
  std::size_t model = 0;  // index into the models
  double simulated = 0;   // SI, in the model's component
  gmpe::Prediction prediction;
  double residual = 0;  // ln(simulated / median)
};

using Models = std::vector<std::unique_ptr<const gmpe::GroundMotionModel>>;

// The measures compared: PGA, PGV and PSA at the periods of the points' response spectra.
std::vector<gmpe::Measure> compared_measures(const std::vector<double>& periods);

// The simulated value of a point in a model's component: RotD50 of the horizontal pair, or the
// larger peak of x and y.
double simulated_value(const PointMeasures& p, const gmpe::Measure& m, gmpe::Component c);

// Every point, measure and model that supports it, in that order (points outermost).
std::vector<ComparisonRow> compare(const GmpeScenario& s, double vs30,
                                   const std::vector<PointMeasures>& measures,
                                   const Models& models);

// Mean over the points of one model and measure.
struct Bias {
  double mean = 0;   // mean residual (ln)
  double sigma = 0;  // mean of the model's standard deviation (ln)
  int count = 0;
};
Bias mean_bias(const std::vector<ComparisonRow>& rows, std::size_t model,
               const gmpe::Measure& measure);

// The residual table: one row per point, measure and model, values in the units of `scale`.
void append_comparison_csv(std::string& out, const std::vector<std::string>& header,
                           const std::vector<ComparisonRow>& rows, const Models& models,
                           const UnitScale& scale);

// The columns of a row after the point, for tables that name their points otherwise, and the
// fields of a row under them (no line end).
extern const char* const comparison_columns;
void append_comparison_fields(std::string& out, const ComparisonRow& r, const Models& models,
                              const UnitScale& scale);

// The curves of the bias plot: per model, the mean_bias of each measure of `periods` that it
// supports and that has finite residuals.
std::vector<BiasCurve> bias_curves(const std::vector<ComparisonRow>& rows, const Models& models,
                                   const std::vector<double>& periods);

// Footwall points on the perpendicular to the strike through the middle of the top edge's
// trace, at the surface, from 0.1 to 300 km: the sites of the distance plot's model curves.
std::vector<gmpe::Point> distance_profile(const gmpe::FaultPlane& f);

// Each model's median (times `factor`, to the plot's unit) and sigma of measure m at Vs30
// `vs30` along distance_profile, by increasing rupture distance.
std::vector<DistanceCurve> distance_curves(const GmpeScenario& gs, double vs30,
                                           const gmpe::Measure& m, const Models& models,
                                           double factor);

// Text of a measure for tables and plots: "PGA", "PGV", "PSA".
const char* quantity_name(gmpe::Quantity q);

}  // namespace duvore::wave
