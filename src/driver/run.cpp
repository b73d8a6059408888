#include "driver/run.h"

#include <ostream>

#include "driver/arrays.h"
#include "driver/messages.h"
#include "driver/model.h"
#include "driver/source_check.h"
#include "fmtio/io_error.h"
#include "green/hkqvw.h"
#include "input/indat.h"
#include "output/otdat.h"

namespace duvore {

namespace {

void write_banner(RunContext& ctx) {
  say(ctx, {});
  say(ctx, {"\"duvore2013\" simulates broad-band ground motions"});
  say(ctx, {"   using the Boore source model and the Green function"});
  say(ctx, {"   of the direct S-wave"});
  say(ctx, {" (Originally made in 1992, and modified in 2013)"});
  say(ctx, {"Contact: see the README file"});
  say(ctx, {"Terms: free to use, see the LICENSE file"});
}

void stage_done(RunContext& ctx, const char* stage) {
  if (ctx.stage_done) ctx.stage_done(stage);
}

void simulate(RunContext& ctx) {
  Model m;
  Arrays a;
  write_banner(ctx);
  indat(ctx, m, a);
  stage_done(ctx, "input and source functions");
  const WholeFault w = whole_fault(m);
  write_whole_fault(ctx, w, m);
  write_source_check(ctx, m, a, w);
  stage_done(ctx, "whole-fault summary and check file");
  hkqvw(ctx, m, a);
  stage_done(ctx, "synthesis");
  otdat(ctx, m, a);
  stage_done(ctx, "result file");
  say(ctx, {});
  say(ctx, {"Use FFT program \"wavedraw\" to plot waveforms"});
}

}  // namespace

ExitStatus run(RunContext& ctx) {
  ExitStatus status = ExitStatus::success;
  try {
    simulate(ctx);
  } catch (const RunStop&) {
    status = ExitStatus::stopped;
  } catch (const fmtio::IoError& error) {
    ctx.console.out.flush();
    ctx.console.err << "duvore2013: " << error.what() << '\n';
    status = ExitStatus::io_error;
  }
  ctx.console.out.flush();
  try {
    ctx.listing.flush();
  } catch (const fmtio::IoError& error) {
    ctx.console.err << "duvore2013: " << error.what() << '\n';
    status = ExitStatus::io_error;
  }
  return status;
}

}  // namespace duvore
