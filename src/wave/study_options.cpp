#include "wave/study_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "fmtio/printf.h"
#include "gmpe/model.h"
#include "wave/wave_error.h"

namespace duvore::wave {

NumberProblem read_number(std::string_view text, double& value) {
  // A '+' is taken as the sign it is; from_chars alone would refuse it.
  if (text.size() > 1 && text[0] == '+' &&
      (std::isdigit(static_cast<unsigned char>(text[1])) != 0 || text[1] == '.'))
    text.remove_prefix(1);
  if (text.empty()) return NumberProblem::not_a_number;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (end != text.data() + text.size()) return NumberProblem::not_a_number;
  if (ec == std::errc::result_out_of_range) {
    // strtod gives the nearest double: 0 or a subnormal below the smallest (as every decimal
    // reads as its nearest double), HUGE_VAL beyond the largest.
    const std::string copy(text);
    v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v)) return NumberProblem::overflow;
    value = v;
    return NumberProblem::none;
  }
  if (ec != std::errc() || !std::isfinite(v)) return NumberProblem::not_a_number;
  value = v;
  return NumberProblem::none;
}

double parse_number(const std::string& option, const std::string& text) {
  double v = 0;
  const NumberProblem problem = read_number(text, v);
  if (problem == NumberProblem::not_a_number)
    throw UsageError(option + ": expected a number, found \"" + text + "\"");
  if (problem != NumberProblem::none)
    throw UsageError(option + ": \"" + text +
                     "\" is out of range: its magnitude overflows (above the largest double, "
                     "about 1.8e308)");
  return v;
}

int parse_count(const std::string& option, const std::string& text, int least) {
  std::string_view digits = text;
  if (digits.size() > 1 && digits[0] == '+' &&
      std::isdigit(static_cast<unsigned char>(digits[1])) != 0)
    digits.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw UsageError(option + ": expected a whole number, found \"" + text + "\"");
  if (v < least)
    throw UsageError(option + ": expected a whole number of at least " + std::to_string(least) +
                     ", found " + text);
  return v;
}

// ---- The parser ----

namespace {

std::vector<std::string> split_names(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = names.find(", ", start);
    out.push_back(names.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 2;
  }
}

}  // namespace

void CommandLine::heading(std::string text) {
  entries_.push_back({{}, {}, std::move(text), {}, {}});
}

void CommandLine::flag(const std::string& names, std::string help, Action action) {
  entries_.push_back({split_names(names), {}, std::move(help), std::move(action), {}});
}

void CommandLine::value(const std::string& names, std::string metavar, std::string help,
                        ValueAction action) {
  entries_.push_back(
      {split_names(names), std::move(metavar), std::move(help), {}, std::move(action)});
}

void CommandLine::operands(ValueAction action) { operands_ = std::move(action); }

void CommandLine::parse(const std::vector<std::string>& args) const {
  std::set<const Entry*> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Entry* entry = nullptr;
    for (const Entry& e : entries_)
      for (const std::string& name : e.names)
        if (name == a) entry = &e;
    if (entry == nullptr) {
      if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
      operands_(a);
      continue;
    }
    if (!given.insert(entry).second) throw UsageError(a + ": given twice");
    if (entry->flag) {
      entry->flag();
    } else {
      if (i + 1 >= args.size()) throw UsageError(a + ": missing value");
      entry->value(args[++i]);
    }
  }
}

std::string CommandLine::help() const {
  constexpr std::size_t column = 22;  // where the help of an option begins
  std::string out;
  for (const Entry& e : entries_) {
    if (e.names.empty()) {
      out += e.help + "\n";
      continue;
    }
    std::string left = "  ";
    for (std::size_t n = 0; n < e.names.size(); ++n) left += (n > 0 ? ", " : "") + e.names[n];
    if (!e.metavar.empty()) left += " " + e.metavar;
    left += left.size() + 2 <= column ? std::string(column - left.size(), ' ') : "  ";
    out += left;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = e.help.find('\n', start);
      out += e.help.substr(start, end - start) + "\n";
      if (end == std::string::npos) break;
      out += std::string(column, ' ');
      start = end + 1;
    }
  }
  return out;
}

// ---- The corrections group ----

void add_correction_options(CommandLine& cl, CorrectionOptions& c, const std::string& units_of,
                            const std::string& units_note) {
  cl.flag("--free-surface",
          "multiply all components by 2, for a point at the surface of a\n"
          "half-space (off by default: the simulation gives full-space motion)",
          [&c] { c.free_surface = true; });
  cl.value("--site", "FILE|NAME",
           "amplify the spectra by a site table: a file of lines of frequency (Hz)\n"
           "and factor, separated by a comma or blanks, '#' lines skipped, or a\n"
           "shipped generic table: generic-rock-760 (Boore, 2016; Vs30 760 m/s)\n"
           "or bj97-generic-rock (Boore and Joyner, 1997; Vs30 620 m/s). Factors\n"
           "are interpolated log-log and held constant beyond the table",
           [&c](const std::string& v) {
             if (v.empty()) throw UsageError("--site: empty file name");
             c.site_file = v;
           });
  cl.value("--kappa", "K",
           "multiply the spectra by exp(-pi K f), K in s (warns when the input's\n"
           "fmax filters also cut the record's band: the loss counts twice)",
           [&c](const std::string& v) {
             const double k = parse_number("--kappa", v);
             if (!(k >= 0 && k < 1)) throw UsageError("--kappa: expected 0 <= K < 1 s, found " + v);
             c.kappa = k;
           });
  for (const char* name : {"--highpass", "--lowpass"}) {
    const bool high = name[2] == 'h';
    cl.value(name, "F",
             std::string("Butterworth ") + (high ? "high" : "low") +
                 "-pass, order 4, zero phase, corner F Hz (default none)",
             [&c, name, high](const std::string& v) {
               const double f = parse_number(name, v);
               if (!(f > 0))
                 throw UsageError(std::string(name) + ": the corner frequency must be positive");
               (high ? c.highpass : c.lowpass) = f;
             });
  }
  cl.value("--units", "m|gal|g",
           "units of " + units_of +
               ": m (m/s2, m/s, m; default), gal (cm/s2, cm/s,\n"
               "cm) or g (g, cm/s, cm)" +
               (units_note.empty() ? "" : ". " + units_note),
           [&c](const std::string& v) {
             if (v == "m")
               c.units = Units::m;
             else if (v == "gal")
               c.units = Units::gal;
             else if (v == "g")
               c.units = Units::g;
             else
               throw UsageError("--units: expected m, gal or g, found \"" + v + "\"");
           });
  cl.value("--damping", "Z", "damping ratio of the response spectra, 0 <= Z < 1 (default 0.05)",
           [&c](const std::string& v) {
             c.damping = parse_number("--damping", v);
             if (!(c.damping >= 0 && c.damping < 1))
               throw UsageError("--damping: expected a ratio 0 <= Z < 1, found " + v);
           });
}

void check_correction_options(const CorrectionOptions& c) {
  if (c.highpass && c.lowpass && !(*c.highpass < *c.lowpass))
    throw UsageError("--highpass must be below --lowpass");
}

Corrections build_corrections(const CorrectionOptions& c, std::optional<double>& site_vs30) {
  Corrections corrections;
  site_vs30.reset();
  corrections.free_surface = c.free_surface;
  if (!c.site_file.empty()) {
    corrections.site = site_table(c.site_file, site_vs30);
    corrections.site_name = c.site_file;
  }
  corrections.kappa = c.kappa;
  corrections.highpass = c.highpass;
  corrections.lowpass = c.lowpass;
  return corrections;
}

std::string kappa_warning(double kappa, double lowest_fmax, double nyquist) {
  if (!(lowest_fmax < nyquist)) return {};
  return "--kappa " + fmtio::printf_string("%g", kappa) +
         " s and the fmax filters of the input (lowest fmax " +
         fmtio::printf_string("%g", lowest_fmax) + " Hz, below the Nyquist frequency " +
         fmtio::printf_string("%g", nyquist) +
         " Hz) both take out high frequencies: the loss is counted twice";
}

// ---- Vs30 ----

Vs30Choice choose_vs30(const std::optional<double>& option, const std::optional<double>& site_vs30,
                       const std::string& site_name) {
  if (option) return {*option, "--vs30"};
  if (site_vs30) return {*site_vs30, "of the site table " + site_name};
  return {gmpe::reference_vs30, "the reference rock of the models, default"};
}

// ---- Header, units and notes lines ----

std::string units_line(const UnitScale& scale, double damping) {
  return std::string("units: ") + scale.acc_name + ", " + scale.vel_name + ", " + scale.disp_name +
         "; PSA at " + fmtio::printf_string("%g", 100 * damping) + " % damping";
}

std::string corrections_notes(const Corrections& c) {
  auto either = [](const std::optional<double>& v, const char* unit) {
    return v ? fmtio::printf_string("%g %s", *v, unit) : std::string("none");
  };
  return std::string("free surface ") + (c.free_surface ? "x2" : "no") + " | site " +
         (c.site ? c.site_name : std::string("none")) + " | kappa " + either(c.kappa, "s") +
         " | high-pass " + either(c.highpass, "Hz") + " | low-pass " + either(c.lowpass, "Hz");
}

std::string models_header_line(const std::string& input_name, const GmpeScenario& scenario,
                               const std::string& vs30_text) {
  const gmpe::Earthquake& eq = scenario.earthquake;
  return "ground-motion models for " + input_name +
         fmtio::printf_string(
             ": Mw %.3f (whole fault, as the program computes it), mean rake %.1f deg (%s), dip "
             "%.1f deg, Ztor %.3f km, width %.3f km, depth of the fault centre %.3f km; Vs30 ",
             eq.mw, scenario.rake, gmpe::mechanism_name(eq.mechanism), eq.dip, eq.ztor, eq.width,
             eq.depth) +
         vs30_text;
}

std::vector<std::string> model_reference_lines(const Models& models) {
  std::vector<std::string> lines;
  for (const auto& m : models)
    lines.push_back(m->name() + ": " + m->reference() + "; component " +
                    gmpe::component_name(m->component()));
  return lines;
}

}  // namespace duvore::wave
