// The synthesis as the program runs it at the observation points of the input file, with its
// stops and its lines in the listing and on the console; the computation is synthesize
// (green/synthesize.h).
#pragma once

#include "fmtio/transcript.h"
#include "green/synthesize.h"
#include "model/model.h"
#include "model/tables.h"

namespace duvore {

// The capacity stops (listing only), the listing header of the radiation coefficients, then
// the spectra at the observation points into out with one progress line per frequency on the
// console.
void hkqvw(fmtio::Transcript& t, const Model& m, const SourceFunctions& s, Spectra& out);

}  // namespace duvore
