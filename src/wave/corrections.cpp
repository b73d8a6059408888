#include "wave/corrections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "fmtio/printf.h"
#include "wave/site_tables.h"
#include "wave/wave_error.h"

namespace duvore::wave {

double butterworth_highpass_gain(double f, double fc) {
  if (f <= 0) return 0;
  const double r = fc / f;
  const double r2 = r * r, r4 = r2 * r2;
  return 1 / std::sqrt(1 + r4 * r4);
}

double butterworth_lowpass_gain(double f, double fc) {
  const double r = f / fc;
  const double r2 = r * r, r4 = r2 * r2;
  return 1 / std::sqrt(1 + r4 * r4);
}

SiteTable::SiteTable(std::vector<double> frequency, std::vector<double> factor)
    : frequency_(std::move(frequency)), factor_(std::move(factor)) {
  if (frequency_.empty() || frequency_.size() != factor_.size())
    throw std::invalid_argument("SiteTable: need equally many frequencies and factors, >= 1");
}

double SiteTable::factor(double f) const {
  if (f <= frequency_.front()) return factor_.front();
  if (f >= frequency_.back()) return factor_.back();
  const auto hi = std::upper_bound(frequency_.begin(), frequency_.end(), f) - frequency_.begin();
  const auto lo = hi - 1;
  const double u = std::log(f / frequency_[lo]) / std::log(frequency_[hi] / frequency_[lo]);
  return factor_[lo] * std::pow(factor_[hi] / factor_[lo], u);
}

SiteTable read_site_table(std::istream& in, const std::string& name) {
  std::vector<double> frequency, factor;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& message) {
    throw WaveError(name + ":" + std::to_string(number) + ": " + message);
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string text = line;
    for (char& c : text)
      if (c == ',' || c == ';' || c == '\t') c = ' ';
    std::vector<double> values;
    const char* p = text.c_str();
    while (true) {
      while (*p == ' ') ++p;
      if (!*p) break;
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p || (*end && *end != ' ') || !std::isfinite(v))
        fail("expected two numbers (frequency in Hz, amplification factor), found \"" + line +
             "\"");
      values.push_back(v);
      p = end;
    }
    if (values.size() != 2)
      fail("expected two numbers (frequency in Hz, amplification factor), found " +
           std::to_string(values.size()));
    if (!(values[0] > 0)) fail("the frequency must be positive");
    if (!frequency.empty() && !(values[0] > frequency.back()))
      fail("the frequencies must increase from row to row");
    if (!(values[1] > 0))
      fail(
          "the amplification factor must be positive (it is interpolated "
          "on logarithmic axes)");
    frequency.push_back(values[0]);
    factor.push_back(values[1]);
  }
  if (frequency.empty()) {
    number = std::max(number, 1);
    fail("no rows: expected lines of frequency (Hz) and amplification factor");
  }
  return SiteTable(std::move(frequency), std::move(factor));
}

SiteTable read_site_table(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WaveError(path + ": cannot open the site amplification table");
  return read_site_table(in, path);
}

SiteTable site_table(const std::string& name_or_path, std::optional<double>& vs30) {
  if (const BuiltinSiteTable* t = find_builtin_site_table(name_or_path)) {
    std::istringstream in(t->text);
    vs30 = t->vs30;
    return read_site_table(in, t->file);
  }
  return read_site_table(name_or_path);
}

double kappa_gain(double f, double kappa) { return std::exp(-std::numbers::pi * kappa * f); }

double correction_gain(const Corrections& c, double f) {
  double g = c.free_surface ? free_surface_factor : 1.0;
  if (c.site) g *= c.site->factor(f);
  if (c.kappa) g *= kappa_gain(f, *c.kappa);
  if (c.highpass) g *= butterworth_highpass_gain(f, *c.highpass);
  if (c.lowpass) g *= butterworth_lowpass_gain(f, *c.lowpass);
  return g;
}

std::string describe_corrections(const Corrections& c) {
  auto hertz = [](double f) { return fmtio::printf_string("%g Hz", f); };
  std::string s = "free surface: ";
  s += c.free_surface ? "factor 2" : "none";
  s += "; site amplification: ";
  s += c.site ? c.site_name + " (" + std::to_string(c.site->rows()) + " rows, log-log)" : "none";
  s += "; kappa: ";
  s += c.kappa ? fmtio::printf_string("%g s", *c.kappa) : "none";
  s += "; band-pass (Butterworth order 4, zero phase): high-pass ";
  s += c.highpass ? hertz(*c.highpass) : "none";
  s += ", low-pass ";
  s += c.lowpass ? hertz(*c.lowpass) : "none";
  return s;
}

}  // namespace duvore::wave
