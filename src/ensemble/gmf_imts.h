// The intensity measure types of gmf-data.csv, named as hazard and loss tools name them.
#pragma once

#include <string>
#include <vector>

namespace duvore::ensemble {

// One column of gmf-data.csv: "PGA" (g), "PGV" (cm/s) or "SA(T)" (g), RotD50.
struct GmfImt {
  std::string name;   // as the engine spells it: "PGA", "PGV", "SA(0.3)", "SA(1.0)"
  double period = 0;  // s, of the tool's period set, for SA; 0 for PGA and PGV
};

// The IMTs when --gmf-imts is not given: those of the widely used fragility functions for
// buildings (peak ground acceleration and the short- and long-period spectral accelerations).
inline constexpr const char* default_gmf_imts = "PGA,SA(0.3),SA(1.0)";

// Parses a comma-separated list of IMTs ("PGA,SA(0.3),SA(1.0)"): each one PGA, PGV or SA(T)
// with T one of `periods` (the tool's periods, matched to the four significant digits of their
// column names; "SA(1)" and "SA(1.0)" are the same); each once. The order is kept. Throws
// Failure (usage) "--gmf-imts: ..." naming the IMT that is not computed and the periods that
// are.
std::vector<GmfImt> parse_gmf_imts(const std::string& text, const std::vector<double>& periods);

}  // namespace duvore::ensemble
