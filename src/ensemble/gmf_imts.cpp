#include "ensemble/gmf_imts.h"

#include <charconv>
#include <cmath>

#include "fmtio/failure.h"
#include "ensemble/measures.h"
#include "wave/response.h"

namespace duvore::ensemble {

namespace {

// The periods of loss models as a list for messages: "0.1, 0.2, ... 5.0".
std::string loss_periods_text() {
  std::string s;
  for (double p : wave::loss_model_periods) s += (s.empty() ? "" : ", ") + period_label(p);
  return s;
}

GmfImt parse_one(const std::string& imt, const std::vector<double>& periods) {
  if (imt == "PGA" || imt == "PGV") return {imt, 0};
  const std::string not_computed = "--gmf-imts: " + imt +
                                   " is not computed; the choices are PGA, PGV and SA(T) at the "
                                   "tool's periods from 0.01 to 10 s, among them " +
                                   loss_periods_text() + " s";
  if (imt.size() < 5 || imt.compare(0, 3, "SA(") != 0 || imt.back() != ')')
    throw usage_error(imt.empty() ? "--gmf-imts: an empty name in the list" : not_computed);
  const std::string number = imt.substr(3, imt.size() - 4);
  double t = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), t);
  if (ec != std::errc() || end != number.data() + number.size() || !(t > 0) || !std::isfinite(t))
    throw usage_error(not_computed);
  const std::string label = period_label(t);
  for (double p : periods)
    if (period_label(p) == label) return {"SA(" + label + ")", p};
  throw usage_error(not_computed);
}

}  // namespace

std::vector<GmfImt> parse_gmf_imts(const std::string& text, const std::vector<double>& periods) {
  std::vector<GmfImt> imts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    GmfImt imt = parse_one(text.substr(start, comma - start), periods);
    for (const GmfImt& earlier : imts)
      if (earlier.name == imt.name)
        throw usage_error("--gmf-imts: " + imt.name + " is listed twice");
    imts.push_back(std::move(imt));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return imts;
}

}  // namespace duvore::ensemble
