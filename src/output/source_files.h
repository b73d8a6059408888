// The side files of the source functions and the console and listing lines of their progress.
#pragma once

#include "fmtio/run_context.h"
#include "fmtio/transcript.h"
#include "model/model.h"
#include "model/tables.h"
#include "source/envelope.h"
#include "source/source.h"

namespace duvore {

// The console line that opens the stage.
void write_source_start(fmtio::Transcript& t);

// The progress lines of sub-fault is (0-based), as the source functions report it: its number
// and, when it was computed, the notes of its two envelopes (the Sato parameters go to the
// listing).
class SourceProgressLines {
 public:
  explicit SourceProgressLines(const SatoEnvelope& sato);
  void write(fmtio::Transcript& t, int is, bool computed) const;

 private:
  std::string boore_console_;
  std::string sato_listing_;
  std::string sato_console_;
};

// boore-env.csv, Sato-env.csv and Source(No.1)-phase.csv, the console notes on the moment
// rates, then Moment-Rate-Acc-1.csv, -2.csv and Moment-Rate-AccAmp-1.csv, -2.csv, formatted side
// by side.
void write_source_files(RunContext& ctx, const Model& m, const SourceFunctions& a,
                        const SourceDetails& details, const SatoEnvelope& sato);

}  // namespace duvore
