// The horizontal response spectrum of a record at many periods in one pass over the record.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "model/isa.h"
#include "wave/response.h"
#include "wave/rotd.h"

namespace duvore::wave {

// Buffers of OscillatorBank::psa_rotd, kept by the caller from record to record.
struct OscillatorWorkspace {
  std::vector<double> ax, ay;  // the record padded with zeros
  std::vector<double> u;       // responses of a group, sample by sample, lane by lane
};

// The oscillators of every period driven by the x and by the y component, advanced side by side
// (groups of periods, x and y of each in lanes of one vector register): the same steps of
// Oscillator::displacement with the same operations in the same order for every value, so the
// responses are its doubles, and their RotD (rotd) those of measure_point.
class OscillatorBank {
 public:
  // Throws std::invalid_argument as Oscillator does.
  OscillatorBank(double dt, std::span<const double> periods, double damping);
  std::size_t size() const { return oscillators_.size(); }
  // out[p] = {w^2 RotD50, w^2 RotD100} of the displacements of period p's oscillators under
  // (ax, ay): measure_point's psa_rotd.
  void psa_rotd(std::span<const double> ax, std::span<const double> ay, OscillatorWorkspace& ws,
                std::vector<RotD>& out) const;

 private:
  std::vector<Oscillator> oscillators_;
  std::vector<std::size_t> order_;  // periods by their tails, shortest first
  Isa isa_;                         // the build of the inner loops
};

}  // namespace duvore::wave
