#include "source/source_stage.h"

#include "fmtio/list_output.h"

namespace duvore {

using fmtio::list_record;

void write_source_start(fmtio::Transcript& t) {
  t.console(list_record({"  Now calculating moment-rates for all the sub-faults!"}));
}

SourceProgressLines::SourceProgressLines(const SatoEnvelope& e)
    : boore_console_(list_record() +
                     list_record({"Boore Envelope Function is stored in boore-env.csv"})),
      sato_listing_(list_record() +
                    list_record({"XXdis(km),tbta,tctb,tdtc", e.xxdis, e.tbta, e.tctb, e.tdtc}) +
                    list_record({"ttb,ttc,ttd", e.ttb, e.ttc, e.ttd})),
      sato_console_(list_record({"Sato Envelope Function is stored in Sato-env.csv"})) {}

void SourceProgressLines::write(fmtio::Transcript& t, int is, bool computed) const {
  t.console(list_record({" Fault No. =", is + 1}));
  if (!computed) return;
  t.console(boore_console_);
  t.listing(sato_listing_);
  t.console(sato_console_);
}

SourceStage compute_source_stage(fmtio::Transcript& t, const Model& m, double element_smj) {
  check_source_functions(t, m);
  write_source_start(t);
  // Observation point 1 exists even without observation points, at the origin.
  const Point first = m.obs.xob.empty() ? Point{} : m.point(0);
  SourceStage stage;
  stage.sato = shared_sato_envelope(m, element_smj, first);
  const SourceProgressLines lines(stage.sato);
  stage.functions = source_functions(
      m, stage.sato, m.nboore.iseed, [&](int is, bool computed) { lines.write(t, is, computed); },
      &stage.details);
  return stage;
}

}  // namespace duvore
