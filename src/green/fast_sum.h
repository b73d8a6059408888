// The synthesis in the form that runs: the sums of full_space_green times moment, delay,
// F-function and source spectra over the sub-faults, for every observation point at one
// frequency, with everything that does not change along a loop taken out of it.
//
// The contraction of the unit moment-tensor responses with a double couple, like the
// homogeneous P and S terms and their blend, is linear in the three radial functions:
//   g_k = [fair a_k - kair b_k - kai c_k] / (4 pi sm)
// with real weights a, b, c that depend on the geometry of the pair (observation point,
// sub-fault) only. The complex rigidity sm cancels against the one in the small event's
// moment. What is left per pair and frequency is two complex exponentials, a few complex
// products and three weighted sums; the weights are tabulated once per run.
#pragma once

#include <span>
#include <vector>

#include "model/model.h"
#include "model/tables.h"

namespace duvore {

class FastSum {
 public:
  // Tables of the run: the sub-faults with slip, in their order, and the weights of every
  // pair of point and sub-fault. Each point's rows depend on that point alone.
  FastSum(const Model& m, std::span<const Point> points);

  // Scratch space of one thread.
  struct Workspace {
    std::vector<double> h;        // moment, delay, F-function and spectra per sub-fault
    std::vector<double> weights;  // blended weights of two points
    std::vector<double> terms;    // contributions of two points, before they are summed
    // The source spectra of the active sub-faults at frequencies first ... last, both sets of
    // each frequency side by side: spectra[(2 (io - first) + set) na + j].
    std::vector<cplx> spectra;
    int first = 0, last = -1;
  };
  Workspace workspace() const;

  // Sets g.gx, g.gy, g.gz(io, iob) for every point to the sum of the contributions of every
  // sub-fault with slip at frequency index io, with the source spectra s.frate: each sum from
  // zero in sub-fault order, so that the result does not depend on which thread runs which
  // frequency, nor on the other points.
  void sum_frequency(int io, Workspace& w, const SourceFunctions& s, Spectra& g) const;

 private:
  const Model& m_;
  int npoints_ = 0;
  std::vector<int> active_;     // sub-faults with slip
  int stride_ = 0;              // the length of a row over them: their number, padded
  std::vector<double> moment_;  // slip * length * width / ND per active sub-fault
  std::vector<double> table_;   // per point: rows of pair quantities over active_
  std::vector<double> rr_max_;  // per point: the largest distance to a sub-fault
  const double* row(int iob, int r) const;
  const cplx* source_spectra(int io, Workspace& w, const SourceFunctions& s) const;
  // The steps of sum_frequency.
  void source_terms(int io, Workspace& w, const SourceFunctions& s) const;
  const double* point_weights(int iob, double freq, double* blended) const;
};

}  // namespace duvore
