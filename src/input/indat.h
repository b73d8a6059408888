// The input stage.
#pragma once

#include "driver/arrays.h"
#include "driver/model.h"
#include "driver/run_context.h"

namespace duvore {

// Asks for the input file, reads it into m, writes the echo and the opening sections of the
// listing, allocates the arrays at the sizes the input asks for and runs the moment-rate
// synthesis. Throws RunStop after writing a stop message, fmtio::IoError on input errors.
void indat(RunContext& ctx, Model& m, Arrays& a);

}  // namespace duvore
