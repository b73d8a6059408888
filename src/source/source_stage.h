// The source-function stage as the program runs it, before its side files: its stops, the
// console line that opens it, and the source functions of every sub-fault with one progress
// record per sub-fault through the transcript. The side files are output/source_files.h.
#pragma once

#include <string>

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

// What the stage computes, for the side files and the later stages.
struct SourceStage {
  SourceFunctions functions;
  SourceDetails details;
  SatoEnvelope sato;
};

// The computing part of the stage as the program runs it: its stops, the opening line, and the
// source functions from the phase stream at m.nboore.iseed with their progress lines.
// element_smj is the Mj of the last sub-fault's element event (the Sato envelope of a fault of
// one sub-fault takes it, with the distance to observation point 1).
SourceStage compute_source_stage(fmtio::Transcript& t, const Model& m, double element_smj);

}  // namespace duvore
