#include "ensemble/waveform_motions.h"

#include "fmtio/failure.h"
#include "fmtio/printable.h"

namespace duvore::ensemble {

WaveformMotions parse_waveform_motions(const std::string& text) {
  WaveformMotions m;
  m.chosen.fill(false);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string word = text.substr(start, comma - start);
    std::size_t k = 0;
    while (k < waveform_motions.size() && word != waveform_motions[k].word) ++k;
    if (k == waveform_motions.size())
      throw usage_error("--waveform-motions: \"" + fmtio::printable(word) +
                        "\" is not a motion; give a comma-separated choice of acc (acceleration, "
                        "m/s2), vel (velocity, m/s) and disp (displacement, m)");
    if (m.chosen[k]) throw usage_error("--waveform-motions: " + word + " is given twice");
    m.chosen[k] = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return m;
}

std::string waveform_motions_text(const WaveformMotions& m) {
  std::string out;
  for (std::size_t k = 0; k < waveform_motions.size(); ++k)
    if (m.chosen[k]) out.append(out.empty() ? "" : ",").append(waveform_motions[k].word);
  return out;
}

}  // namespace duvore::ensemble
