// The files duvore-wave writes into its output folder, and the check that none of them would
// replace one of the run's inputs.
#pragma once

#include <string>
#include <vector>

#include "wave/app.h"

namespace duvore::wave {

// Every output's file name for `nob` observation points: per point point-NNN.csv,
// point-NNN-x.sac, -y.sac, -z.sac, point-NNN-x.AT2, -y.AT2, point-NNN.png; intensity.csv,
// response-spectra.csv and .png; with --gmpe gmpe-residuals.csv, gmpe-bias.png and
// gmpe-distance.png.
std::vector<std::string> output_names(int nob, bool gmpe);

// Throws UsageError naming the output and the input when writing the outputs of `options`
// into its output folder would replace one of its inputs: the result file, the run listing
// beside it, the site table (a file) and the input file (read with --gmpe or --kappa). Files
// are compared as files (fmtio::replaced_input), before anything is computed.
void refuse_replacing_inputs(const Options& options, int nob);

}  // namespace duvore::wave
