#include "driver/run.h"

#include <future>
#include <ostream>
#include <vector>

#include "core/reading.h"
#include "fmtio/io_error.h"
#include "fmtio/list_input.h"
#include "fmtio/printable.h"
#include "fmtio/stop.h"
#include "green/hkqvw.h"
#include "input/indat.h"
#include "model/derived.h"
#include "model/model.h"
#include "model/tables.h"
#include "output/otdat.h"
#include "output/source_files.h"
#include "output/summary.h"
#include "source/envelope.h"
#include "source/source.h"
#include "source/source_stage.h"

namespace duvore {

namespace {

void write_banner(RunContext& ctx) {
  ctx.say({});
  ctx.say({"\"duvore2013\" simulates broad-band ground motions"});
  ctx.say({"   using the Boore source model and the Green function"});
  ctx.say({"   of the direct S-wave"});
  ctx.say({" (Originally made in 1992, and modified in 2013)"});
  ctx.say({"Contact: see the README file"});
  ctx.say({"Terms: free to use, see the LICENSE file"});
}

void stage_done(RunContext& ctx, const char* stage) {
  if (ctx.stage_done) ctx.stage_done(stage);
}

// The pipeline of a run. Each stage takes what the earlier ones returned; the stages compute,
// and the lines around them write what was computed.
void simulate(RunContext& ctx) {
  write_banner(ctx);

  // Read the input with its fault model (the reading sequence the library shares), echoed on
  // the console and written to the listing.
  fmtio::ListReader input = open_input(ctx);
  const Scenario s = read_scenario(input, ctx);
  const Model& m = s.model;

  // Source functions of every sub-fault, with their side files; the four large ones are written
  // while the next stages compute, and are complete before the result file replaces an earlier
  // one.
  const SourceStage source = compute_source_stage(ctx, m, s.summary.element_smj);
  std::future<void> source_files = write_source_files(ctx, m, source);
  const SourceFunctions& sources = source.functions;
  stage_done(ctx, "input and source functions");

  // Whole-fault summary and the source-spectra check file.
  const WholeFault w = whole_fault(m);
  write_whole_fault(ctx, w, m);
  write_source_check(ctx, m, sources, w);
  stage_done(ctx, "whole-fault summary and check file");

  // Synthesis at the observation points.
  Spectra spectra;
  spectra.allocate_spectra(m.freq.nom, m.obs.nob);
  hkqvw(ctx, m, sources, spectra);
  stage_done(ctx, "synthesis");
  // No success with motion that no earthquake produces.
  check_motion_of_an_earthquake(ctx, m, spectra);

  // Result file, formatted while the side files may still be written.
  otdat(ctx, m, spectra, [&] { source_files.get(); });
  stage_done(ctx, "result file");
  ctx.say({});
  ctx.say({"Use FFT program \"wavedraw\" to plot waveforms"});
}

}  // namespace

ExitStatus run(RunContext& ctx) {
  ExitStatus status = ExitStatus::success;
  try {
    simulate(ctx);
  } catch (const RunStop&) {
    status = ExitStatus::stopped;
  } catch (const fmtio::IoError& error) {
    ctx.streams.out.flush();
    ctx.streams.err << "duvore2013: " << fmtio::printable(error.what(), true) << '\n';
    status = ExitStatus::io_error;
  }
  ctx.streams.out.flush();
  try {
    ctx.run_listing.flush();
  } catch (const fmtio::IoError& error) {
    ctx.streams.err << "duvore2013: " << fmtio::printable(error.what(), true) << '\n';
    status = ExitStatus::io_error;
  }
  return status;
}

}  // namespace duvore
