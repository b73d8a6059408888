#include "core/simulation.h"

#include <cstddef>
#include <string>

#include "core/reading.h"
#include "fmtio/list_input.h"
#include "fmtio/transcript.h"
#include "input/fault_model.h"
#include "input/input_checks.h"
#include "random/ran0.h"

namespace duvore {

Scenario read_scenario(const std::filesystem::path& input_file, std::ostream& warnings) {
  fmtio::SilentTranscript silent;
  fmtio::ListReader in =
      fmtio::ListReader::open(input_file.string(), input_file.string(), warnings);
  return read_scenario(in, silent);
}

Scenario with_rupture_seed(const Scenario& s, std::int32_t idumdtime) {
  Scenario r = s;
  r.fault.idumdtime = idumdtime;
  r.summary = build_fault_model(r.model, r.fault).summary;
  fmtio::SilentTranscript silent;
  check_fault_model(silent, r.model, r.fault);
  return r;
}

long long rupture_draws(const Scenario& s) { return s.model.iflt.nf - 1; }

long long phase_draws(const Scenario& s) {
  const long long computed = s.model.nboore.isame < 0 ? 1 : s.model.iflt.nf;
  return computed * 2 * (static_cast<long long>(s.model.freq.nom) + 1);
}

std::int32_t stream_state_after(std::int32_t state, std::uint64_t draws) {
  return ran0_skip(state, draws);
}

SourceFunctions compute_source_functions(const Scenario& s, std::int32_t iseed,
                                         const Point& sato_point, const SourceProgress& progress) {
  const SatoEnvelope sato = shared_sato_envelope(s.model, s.summary.element_smj, sato_point);
  return source_functions(s.model, sato, iseed, progress);
}

Spectra compute_spectra(const Scenario& s, const SourceFunctions& f, std::span<const Point> points,
                        const FrequencyProgress& progress) {
  Spectra g;
  g.allocate_spectra(s.model.freq.nom, static_cast<int>(points.size()));
  synthesize(s.model, f, points, g, progress);
  return g;
}

}  // namespace duvore
