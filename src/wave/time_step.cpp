#include "wave/time_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "fmtio/printf.h"
#include "wave/wave_error.h"

namespace duvore::wave {

namespace {

constexpr const char* time_line = " Num. of Time, Delta Time and Min. Period (s)=";
constexpr const char* omega_line = " Num. of Omega, and Delta Omega (rad/sec) =";

// The numbers after the line's text; fails unless there are `count` of them.
bool numbers_after(const std::string& line, std::size_t at, int count, double* out) {
  std::istringstream in(line.substr(at));
  for (int i = 0; i < count; ++i)
    if (!(in >> out[i]) || !std::isfinite(out[i])) return false;
  std::string rest;
  return !(in >> rest);
}

std::string format_g(double v, int digits) { return fmtio::printf_string("%.*g", digits, v); }

}  // namespace

std::optional<ListingGrid> read_listing_grid(std::istream& in, const std::string& name) {
  ListingGrid g;
  bool have_time = false, have_omega = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string place = name + ":" + std::to_string(number);
    for (const auto& [text, have] :
         {std::pair{time_line, &have_time}, std::pair{omega_line, &have_omega}}) {
      if (line.rfind(text, 0) != 0) continue;
      if (*have)
        throw WaveError(place + ": a second time grid: the listing holds more than one run");
      double v[3] = {};
      const bool time = text == time_line;
      if (!numbers_after(line, std::string(text).size(), time ? 3 : 2, v) || v[0] < 1 ||
          v[0] != std::floor(v[0]) || v[0] > 1e9 || !(v[1] >= 0)) {
        std::string message = place;
        message += ": cannot read the ";
        message += time ? "number of samples and time step" : "number and step of frequencies";
        message += ": \"" + line + "\"";
        throw WaveError(message);
      }
      if (time) {
        g.nt = static_cast<int>(v[0]);
        g.dt = v[1];
        g.place = place;
      } else {
        g.nom = static_cast<int>(v[0]);
        g.dom = v[1];
      }
      *have = true;
    }
  }
  if (!have_time && !have_omega) return std::nullopt;
  if (!have_time || !have_omega)
    throw WaveError(name + ": the time grid is printed only in part (\"" +
                    (have_time ? omega_line : time_line) + "\" is missing)");
  return g;
}

double shortest_decimal(double lo, double hi) {
  const double mid = 0.5 * (lo + hi);
  // The p-digit number nearest the middle lies in the interval whenever any p-digit number does.
  for (int p = 1; p <= 17; ++p) {
    const double c = std::strtod(fmtio::printf_string("%.*e", p - 1, mid).c_str(), nullptr);
    if (c >= lo && c <= hi) return c;
  }
  return mid;
}

TimeStep exact_time_step(const ResultSpectra& r, const std::optional<ListingGrid>& listing) {
  constexpr double pi = std::numbers::pi;
  // The result file: dom to six decimals, dt = pi / (nom dom).
  constexpr double half6 = 0.5e-6 * (1 + 1e-9);
  double lo = pi / (r.nom * (r.dom + half6));
  double hi = r.dom > half6 ? pi / (r.nom * (r.dom - half6)) : HUGE_VAL;
  TimeStep t;
  if (!listing) {
    t.dt = shortest_decimal(lo, hi);
    t.description = "recovered from the result file's dom (" + format_g(r.dom, 7) +
                    " rad/s, six decimals) and rounded to the shortest decimal it allows";
    return t;
  }
  const ListingGrid& g = *listing;
  if (g.nom != r.nom || g.nt != 2 * r.nom)
    throw WaveError(g.place + ": the listing's run has " + std::to_string(g.nt) + " samples and " +
                    std::to_string(g.nom) + " frequencies, the result file " +
                    std::to_string(r.nom) + " frequencies: they are not of the same run");
  // The listing's step to four decimals, and its dom to seven with the number of samples; the
  // half units are widened by a hair so that a value printed exactly halfway stays inside.
  constexpr double half4 = 0.5e-4 * (1 + 1e-9), half7 = 0.5e-7 * (1 + 1e-9);
  lo = std::max({lo, g.dt - half4, 2 * pi / (g.nt * (g.dom + half7))});
  hi = std::min({hi, g.dt + half4, g.dom > half7 ? 2 * pi / (g.nt * (g.dom - half7)) : HUGE_VAL});
  // Rounding in the printing itself may put the bounds a hair apart the wrong way.
  const double slack = 1e-12 * hi;
  if (!(lo <= hi + slack))
    throw WaveError(g.place + ": the listing's time step " + format_g(g.dt, 6) + " s and dom " +
                    format_g(g.dom, 8) + " rad/s do not fit the result file's dom " +
                    format_g(r.dom, 7) + " rad/s: they are not of the same run");
  t.dt = shortest_decimal(std::min(lo, hi), std::max(lo, hi));
  t.from_listing = true;
  const std::string printed = fmtio::printf_string(
      "%.4f s to four decimals, %d samples, dom %.7f rad/s", g.dt, g.nt, g.dom);
  t.description = "from the run listing " + g.place.substr(0, g.place.rfind(':')) + ": " + printed;
  return t;
}

}  // namespace duvore::wave
