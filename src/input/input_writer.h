// A scenario written back as an input file in the program's own layout (README, "The input
// file"), such that reading it gives the same scenario: every real number is written in the
// shortest decimal form that reads back to the same double (std::to_chars; the reader rounds
// correctly), every angle as a number of degrees that the input stage's conversion turns into
// the same radians. Used by duvore-ensemble to write each realization as a file duvore2013
// runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"

namespace duvore {

// The text of an input file of `s` with the observation points `points` (at most 51) and the
// phase stream's state `phase_state` (in same-phase mode, a negative input seed, the file
// holds -phase_state). The rupture-time seed is s.fault.idumdtime. `comments` go to the
// heading lines (the first two lines, then one per skipped line while they last; commas and
// all, a skipped line is not read). Throws std::invalid_argument for more than 51 points, for
// a state that the file cannot hold (0 in same-phase mode), or an angle that no decimal number
// of degrees gives.
std::string format_input(const Scenario& s, std::span<const Point> points, std::int32_t phase_state,
                         const std::vector<std::string>& comments);

// The decimal text of a number of degrees that the input stage converts into exactly `rad`.
std::string degrees_text(double rad);

}  // namespace duvore
