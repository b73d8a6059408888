// What the two study programs, duvore-wave and duvore-ensemble, share on their command lines
// and in the heads of their tables: the option parser and its number reading, the corrections
// group (--free-surface, --site, --kappa, --highpass, --lowpass, --damping, --units) with its
// help text, the corrections it builds, the Vs30 the models are given, and the header, units
// and notes lines. Both programs parse these options with this code, so they take the same
// names, values and meanings and give the same messages.
//
// Adding an option to one program is one call in that program's options file (wave/app.cpp,
// ensemble/options.cpp), in the table function that both its parser and its --help use:
//
//   cl.value("--origin", "LAT,LON", "the geographic position of x = y = 0\n"
//                                   "(continuation lines of the help, pre-wrapped)",
//            [&o](const std::string& v) { o.origin = parse_origin(v); });
//
// with a field in the program's Options; a flag is cl.flag(names, help, action). The parser
// refuses an option given twice, a missing value and an unknown option; the action refuses a
// bad value by throwing UsageError("--name: ..."). Checks between options go after parse() in
// the program's parse_options. An option both programs take goes into add_correction_options.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wave/comparison.h"
#include "wave/corrections.h"
#include "wave/waveform.h"

namespace duvore::wave {

// ---- Numbers ----

// Reads a decimal number: an optional sign (+ or -), digits with an optional point, an optional
// exponent; nothing before or after it. A value below the smallest double reads as its nearest
// double (0 or a subnormal), as every decimal does. Sets `value` and returns none, or says what
// is wrong: not a number (inf and nan included), or beyond the largest double.
enum class NumberProblem { none, not_a_number, overflow };
NumberProblem read_number(std::string_view text, double& value);

// An option's number: throws UsageError "OPTION: expected a number, found \"TEXT\"" or
// "OPTION: \"TEXT\" is out of range: ...".
double parse_number(const std::string& option, const std::string& text);

// An option's whole number of at least `least`, with an optional sign: throws UsageError
// "OPTION: expected a whole number, found \"TEXT\"" or "... of at least N, found TEXT".
int parse_count(const std::string& option, const std::string& text, int least);

// ---- The parser ----

// A command line described by a table of options, for the parser and for --help.
class CommandLine {
 public:
  using Action = std::function<void()>;
  using ValueAction = std::function<void(const std::string&)>;

  // A heading in --help above the options added after it.
  void heading(std::string text);
  // An option without a value. `names`: "--name" or "-n, --name". `help`: its lines in --help,
  // separated by '\n', without the indentation.
  void flag(const std::string& names, std::string help, Action action);
  // An option with a value, shown as "NAMES METAVAR" in --help.
  void value(const std::string& names, std::string metavar, std::string help, ValueAction action);
  // What is done with each argument that is not an option.
  void operands(ValueAction action);

  // Parses `args` (the arguments after the program's name), calling the actions in order.
  // Throws UsageError for an unknown option, a missing value, an option given twice and
  // whatever an action throws.
  void parse(const std::vector<std::string>& args) const;

  // The option lines of --help, headings included.
  std::string help() const;

 private:
  struct Entry {
    std::vector<std::string> names;  // empty for a heading
    std::string metavar;             // empty for a flag
    std::string help;
    Action flag;
    ValueAction value;
  };
  std::vector<Entry> entries_;
  ValueAction operands_;
};

// ---- The corrections group ----

struct CorrectionOptions {
  bool free_surface = false;                // --free-surface
  std::string site_file;                    // --site: a file or a shipped table's name
  std::optional<double> kappa;              // --kappa, s
  std::optional<double> highpass, lowpass;  // --highpass, --lowpass, Hz
  double damping = 0.05;                    // --damping
  Units units = Units::m;                   // --units
};

// Adds --free-surface, --site, --kappa, --highpass, --lowpass, --units and --damping.
// `units_of` names what the units apply to ("the outputs", "the tables"), `units_note` adds a
// line to --units' help (may be empty).
void add_correction_options(CommandLine& cl, CorrectionOptions& c, const std::string& units_of,
                            const std::string& units_note);

// Checks between the options of the group: --highpass below --lowpass. Throws UsageError.
void check_correction_options(const CorrectionOptions& c);

// The corrections the options ask for; the site table is read here (WaveError "file:line: ..."
// for a bad one). `site_vs30` is set to a shipped table's Vs30, else emptied.
Corrections build_corrections(const CorrectionOptions& c, std::optional<double>& site_vs30);

// The warning for --kappa where the input's fmax filters act below the Nyquist frequency (both
// take out high frequencies), or an empty string.
std::string kappa_warning(double kappa, double lowest_fmax, double nyquist);

// ---- Vs30 for the models ----

// The Vs30 (m/s) at which the models see a site without its own, and where it came from:
// --vs30, else the shipped site table's, else the models' reference rock.
struct Vs30Choice {
  double value = 0;
  std::string source;  // "--vs30", "of the site table NAME", "the reference rock of the models,
                       // default"
};
Vs30Choice choose_vs30(const std::optional<double>& option, const std::optional<double>& site_vs30,
                       const std::string& site_name);

// ---- Header, units and notes lines ----

// "units: m/s2, m/s, m; PSA at 5 % damping"
std::string units_line(const UnitScale& scale, double damping);

// The corrections for the notes of plots: "free surface x2 | site NAME | kappa 0.02 s |
// high-pass 0.1 Hz | low-pass none".
std::string corrections_notes(const Corrections& c);

// The line of gmpe-residuals.csv that describes the earthquake the models are given: "ground-
// motion models for INPUT: Mw ..., mean rake ... deg (...), dip ..., Ztor ..., width ..., depth
// of the fault centre ...; Vs30 VS30_TEXT".
std::string models_header_line(const std::string& input_name, const GmpeScenario& scenario,
                               const std::string& vs30_text);

// The lines of gmpe-residuals.csv that name each model, its source and its component.
std::vector<std::string> model_reference_lines(const Models& models);

}  // namespace duvore::wave
