// --waveform-motions: which time histories the --waveforms file holds.
#pragma once

#include <array>
#include <string>

namespace duvore::ensemble {

// One kind of time history, as the companion tool's point files name it.
struct WaveformMotion {
  const char* word;     // in --waveform-motions and the point files' headers: "acc"
  const char* dataset;  // the HDF5 dataset: "acceleration"
  const char* units;    // SI, whatever --units: "m/s2"
};

// Acceleration, velocity and displacement, in the order they are stored and written.
inline constexpr std::array<WaveformMotion, 3> waveform_motions{{
    {"acc", "acceleration", "m/s2"},
    {"vel", "velocity", "m/s"},
    {"disp", "displacement", "m"},
}};

// The chosen ones, indexed as waveform_motions; acceleration alone by default.
struct WaveformMotions {
  std::array<bool, 3> chosen{true, false, false};
  int count() const { return int{chosen[0]} + int{chosen[1]} + int{chosen[2]}; }
  bool operator==(const WaveformMotions&) const = default;
};

// Parses a comma-separated choice of acc, vel and disp, in any order, each once. Throws
// Failure (usage) "--waveform-motions: ..." naming what is refused and what is accepted.
WaveformMotions parse_waveform_motions(const std::string& text);

// The choice as the option takes it, in the stored order: "acc,vel,disp".
std::string waveform_motions_text(const WaveformMotions& m);

}  // namespace duvore::ensemble
