// The side files of the source functions and the console and listing lines of their progress.
#pragma once

#include <cstdint>
#include <future>
#include <string>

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
SourceStage compute_source_stage(RunContext& ctx, const Model& m, double element_smj);

// The console notes on the moment rates, then the side files Moment-Rate-Acc-1.csv, -2.csv,
// Moment-Rate-AccAmp-1.csv, -2.csv, Source(No.1)-phase.csv, boore-env.csv and Sato-env.csv,
// formatted side by side on a thread of their own: the returned future ends when they are
// committed (get() rethrows a failure); its destructor waits for them. `stage` must outlive the
// future.
std::future<void> write_source_files(RunContext& ctx, const Model& m, const SourceStage& stage);

// The whole stage, its files written before it returns. iseed_after, when given, receives the
// state of the phase stream after the stage's draws.
SourceFunctions source(RunContext& ctx, const Model& m, double element_smj,
                       std::int32_t* iseed_after = nullptr);

}  // namespace duvore
