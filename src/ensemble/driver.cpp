#include "ensemble/driver.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ensemble/build_identity.h"
#include "ensemble/geography.h"
#include "ensemble/gmpe_comparison.h"
#include "ensemble/maps.h"
#include "ensemble/measures.h"
#include "ensemble/output_folder.h"
#include "ensemble/outputs.h"
#include "ensemble/parts.h"
#include "ensemble/plan.h"
#include "ensemble/sha256.h"
#include "ensemble/simulation_link.h"
#include "ensemble/sites.h"
#include "fmtio/printable.h"
#include "fmtio/printf.h"
#include "fmtio/whole_file.h"
#include "wave/corrections.h"
#include "wave/site_tables.h"
#include "wave/study_options.h"
#include "wave/wave_error.h"

namespace duvore::ensemble {

namespace fs = std::filesystem;

namespace {

// Everything every process reads before the work: the scenario, the sites, the corrections.
struct Setup {
  std::unique_ptr<Simulation> simulation;
  std::vector<Site> sites;
  std::optional<geo::Frame> frame;  // --origin
  std::vector<geo::LonLat> lonlat;  // with --origin: of every site
  std::unique_ptr<Measurer> measurer;
  RunInfo info;
  std::string run_json;
  std::uint64_t key = 0;  // the run's key in its part files (run_key of run_json)
  wave::Vs30Choice vs30;  // for the models at sites without their own
};

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// The sites (--sites, --grid, --grid-lonlat or the input file's points), with their longitude
// and latitude under --origin, checked against the scenario; where they come from in the run
// description.
void choose_sites(const Options& o, Setup& s) {
  const ScenarioFacts& f = s.simulation->facts();
  RunInfo& info = s.info;
  const geo::Frame* frame = s.frame ? &*s.frame : nullptr;
  if (!o.sites_file.empty()) {
    s.sites = read_sites_file(o.sites_file, frame, s.lonlat);
    info.sites_from = "--sites";
    info.sites_name = file_name(o.sites_file);
    info.sites_digest = sha256_of_file(o.sites_file);
  } else if (o.grid) {
    s.sites = grid_sites(*o.grid);
    if (frame) s.lonlat = place_sites(s.sites, *frame, "--grid", false);
    info.sites_from = "--grid";
    info.grid = o.grid;
  } else if (o.grid_lonlat) {
    s.sites = lonlat_grid_sites(*o.grid_lonlat, *frame, s.lonlat);
    info.sites_from = "--grid-lonlat";
    info.grid_lonlat = o.grid_lonlat;
  } else {
    s.sites = f.observation_points;
    info.sites_from = "input file";
    if (s.sites.empty())
      throw usage_error(o.input_file +
                        " has no observation points: give the sites with --sites "
                        "FILE or --grid");
    if (frame) s.lonlat = place_sites(s.sites, *frame, o.input_file, true);
  }
  if (frame)
    check_distinct_lonlat(s.sites, s.lonlat,
                          !o.sites_file.empty() ? o.sites_file
                          : o.grid              ? std::string("--grid")
                          : o.grid_lonlat       ? std::string("--grid-lonlat")
                                                : o.input_file);
  info.site_count = static_cast<std::int64_t>(s.sites.size());
  s.simulation->check_sites(s.sites);
}

// --first and --realizations within the realizations the random streams allow.
void check_realization_range(const Options& o, const ScenarioFacts& f) {
  const int limit = realization_limit(f.draws_per_realization);
  if (static_cast<long long>(o.first) + o.realizations > limit)
    throw usage_error("--first " + std::to_string(o.first) + " --realizations " +
                      std::to_string(o.realizations) + ": this scenario has realizations 0 to " +
                      std::to_string(limit - 1) + " (each takes " +
                      std::to_string(f.draws_per_realization) +
                      " draws of a random stream whose period is 2^31 - 2)");
}

// The corrections, the site table's name and digest for the run description, the Vs30 for the
// models, and the warning on kappa above the input's fmax filters.
wave::Corrections choose_corrections(const Options& o, Setup& s, std::ostream& warnings) {
  const ScenarioFacts& f = s.simulation->facts();
  std::optional<double> site_vs30;
  wave::Corrections corrections = wave::build_corrections(o, site_vs30);
  if (!o.site_file.empty()) {
    if (const wave::BuiltinSiteTable* b = wave::find_builtin_site_table(o.site_file)) {
      s.info.site_table_name = b->name;
      s.info.site_table_digest = sha256_hex(b->text);
    } else {
      s.info.site_table_name = file_name(o.site_file);
      s.info.site_table_digest = sha256_of_file(o.site_file);
    }
  }
  s.vs30 = wave::choose_vs30(o.vs30, site_vs30, o.site_file);
  if (o.kappa) {
    // The highest frequency of the spectra, nom dom / 2 pi, is the Nyquist frequency.
    const double nyquist = f.nom * f.dom / (2 * std::numbers::pi);
    const std::string w = wave::kappa_warning(*o.kappa, f.gmpe.lowest_fmax, nyquist);
    if (!w.empty()) warnings << "duvore-ensemble: warning: " << w << "\n";
  }
  return corrections;
}

std::unique_ptr<Setup> prepare(const Options& o, std::ostream& warnings) {
  auto s = std::make_unique<Setup>();
  s->simulation = std::make_unique<Simulation>(o.input_file, warnings, o.vary, o.stress_sigma_ln);
  const ScenarioFacts& f = s->simulation->facts();
  RunInfo& info = s->info;
  info.version = build_version();
  info.revision = build_revision();
  info.input_name = file_name(o.input_file);
  info.input_digest = sha256_of_file(o.input_file);
  if (o.origin) s->frame.emplace(*o.origin);
  info.origin = o.origin;
  choose_sites(o, *s);
  check_realization_range(o, f);
  wave::Corrections corrections = choose_corrections(o, *s, warnings);
  s->measurer = std::make_unique<Measurer>(std::move(corrections), o.damping, f.listing, f.nom,
                                           as_result_dom(f.dom));
  if (o.fit_kappa) s->measurer->fit_kappa(kappa_grid(s->measurer->periods()));
  if (!o.waveforms.empty()) s->measurer->keep_waveforms(2 * f.nom, o.waveform_motions);
  if (!o.free_surface)
    warnings << "duvore-ensemble: warning: without --free-surface, gmf-data.csv (for hazard "
                "tools)"
             << (o.gmpe ? " and the comparison with the models hold" : " holds")
             << " the motion of a full space, about half that at the ground surface\n";
  info.options = &o;
  info.facts = &f;
  s->run_json = run_json(info);
  s->key = run_key(s->run_json);
  return s;
}

bool folder_has_entries(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && !fs::is_empty(dir, ec);
}

// The realizations' input files of --write-inputs (and temporary files of them), and their
// folder if nothing else is left in it.
void remove_input_files(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("realization-", 0) == 0) fs::remove(e.path(), ec);
  }
  fs::remove(folder, ec);  // only if empty
}

// What rank 0 found in the output folder.
enum class FolderState { work, complete };

// The value of "revision" in a run description, or "" where it has none (an earlier version).
std::string revision_in(const std::string& run_description) {
  const std::string key = "\"revision\": \"";
  const std::size_t at = run_description.find(key);
  if (at == std::string::npos) return {};
  const std::size_t begin = at + key.size();
  const std::size_t end = run_description.find('"', begin);
  return end == std::string::npos ? std::string() : run_description.substr(begin, end - begin);
}

// Why a description found in the folder is not this run's: another build, or another run.
std::string differs_because(const fs::path& file, const std::string& found,
                            const std::string& mine) {
  const std::string theirs = revision_in(found);
  if (theirs != revision_in(mine))
    return file.string() + " was written by another build of duvore-ensemble (source revision " +
           (theirs.empty() ? std::string("not recorded") : theirs) + "; this build is " +
           revision_in(mine) + "), whose results are not mixed with this build's";
  return file.string() + " describes a different run (other input, sites or options)";
}

// How the folder stands against this run: another run's description (why non-empty), and
// whether this run's outputs are complete in it.
struct FolderFindings {
  std::string why;
  bool final_exists = false;
  bool complete = false;
};

FolderFindings inspect_folder(const Options& o, const Setup& s, const fs::path& dir) {
  const fs::path parts = dir / "parts";
  const fs::path final_json = dir / "run.json";
  const fs::path parts_json = parts / "run.json";
  std::error_code ec;
  FolderFindings f;
  f.final_exists = fs::exists(final_json, ec);
  const bool parts_key_exists = fs::exists(parts_json, ec);
  if (f.final_exists) {
    const std::string found = fmtio::read_whole_file(final_json).value_or("");
    if (found != s.run_json) f.why = differs_because(final_json, found, s.run_json);
  }
  if (f.why.empty() && parts_key_exists) {
    const std::string found = fmtio::read_whole_file(parts_json).value_or("");
    if (found != s.run_json) f.why = differs_because(parts_json, found, s.run_json);
  }
  if (f.why.empty() && !parts_key_exists && folder_has_entries(parts))
    f.why = parts.string() + " holds files of an unknown run";
  if (f.why.empty() && f.final_exists) {
    bool all = true;
    for (const char* name : output_names) all = all && fs::exists(dir / name, ec);
    if (o.gmpe)
      for (const char* name : gmpe_output_names) all = all && fs::exists(dir / name, ec);
    if (o.write_inputs)
      for (int r = o.first; r < o.first + o.realizations; ++r)
        all = all && fs::exists(dir / inputs_folder / input_file_name(r), ec);
    if (o.fit_kappa)
      for (const char* name : kappa_output_names) all = all && fs::exists(dir / name, ec);
    if (o.origin)
      for (const char* name : geo_output_names) all = all && fs::exists(dir / name, ec);
    if (!o.waveforms.empty()) all = all && fs::exists(o.waveforms, ec);
    f.complete = all;
  }
  return f;
}

// Checks the output folder against this run: no output may replace an input, and the folder
// must be this run's (or --start-over given). Unless the run is complete there already, takes
// the folder's lock (held by `lock` until the run ends), clears it with --start-over, creates
// DIR/parts with the run's description, checks that both folders take files and returns the
// tasks whose results are not yet committed. Nothing is computed before this.
FolderState prepare_folder(const Options& o, const Setup& s, const Plan& plan, const fs::path& dir,
                           std::optional<FolderLock>& lock, std::vector<std::int64_t>& pending) {
  const fs::path parts = dir / "parts";
  const fs::path final_json = dir / "run.json";
  const fs::path parts_json = parts / "run.json";
  std::vector<std::string> inputs = {o.input_file, o.sites_file, o.site_file};
  refuse_replacing_inputs(dir, inputs);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw output_error(dir.string() + ": cannot create the output folder");

  // Looked at once before the lock (a complete folder needs no lock and may be read-only) and
  // again under it, since another run may have changed the folder meanwhile.
  FolderFindings f;
  for (int pass = 0; pass < 2; ++pass) {
    f = inspect_folder(o, s, dir);
    if (!f.why.empty() && !o.start_over)
      throw Failure(ExitStatus::stopped,
                    f.why + "; give another -o DIR, or --start-over to replace what is there");
    if (f.complete && !o.start_over) return FolderState::complete;
    if (pass == 0) lock.emplace(dir);
  }
  if (o.start_over) {
    fs::remove_all(parts, ec);
    for (const char* name : output_names) fs::remove(dir / name, ec);
    for (const char* name : gmpe_output_names) fs::remove(dir / name, ec);
    remove_input_files(dir / inputs_folder);
    for (const char* name : kappa_output_names) fs::remove(dir / name, ec);
    for (const char* name : geo_output_names) fs::remove(dir / name, ec);
  } else if (f.final_exists) {
    // Outputs are missing: the run is done again, and run.json, which marks a complete run,
    // goes until it is.
    fs::remove(final_json, ec);
  }
  // Temporary files an interrupted run (kill -9) could not remove.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    for (const auto& names : {std::span<const char* const>(output_names),
                              std::span<const char* const>(gmpe_output_names),
                              std::span<const char* const>(kappa_output_names),
                              std::span<const char* const>(geo_output_names)})
      for (const char* output : names)
        if (name.rfind(std::string(output) + ".tmp", 0) == 0) fs::remove(e.path(), ec);
  }
  if (!o.waveforms.empty()) fs::remove(o.waveforms + ".tmp", ec);
  if (fs::is_directory(dir / inputs_folder, ec))
    for (const auto& e : fs::directory_iterator(dir / inputs_folder, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("realization-", 0) == 0 && name.find(".csv.tmp") != std::string::npos)
        fs::remove(e.path(), ec);
    }
  fs::create_directories(parts, ec);
  if (ec || !fs::is_directory(parts))
    throw output_error(parts.string() + ": cannot create the folder");
  // A folder that takes no files is found now, not after the first task.
  check_writable(dir);
  check_writable(parts);
  if (!fs::exists(parts_json, ec)) write_text(parts_json, s.run_json);

  pending.clear();
  const int columns = s.measurer->columns();
  for (std::int64_t i = 0; i < plan.tasks(); ++i)
    if (!read_part(parts, plan.task(i), columns, s.key)) pending.push_back(i);
  return FolderState::work;
}

// A failure already named after its task.
struct TaskFailure : Failure {
  using Failure::Failure;
};

std::string describe(const Task& t) {
  return "realization " + std::to_string(t.realization) + ", sites " +
         std::to_string(t.first_site) + " to " + std::to_string(t.first_site + t.count - 1);
}

// Rank 0's bookkeeping of committed tasks, with a progress line per task.
class Collector {
 public:
  Collector(const fs::path& parts, const Plan& plan, int columns, std::uint64_t key,
            std::int64_t pending, std::ostream& out)
      : parts_(parts),
        key_(key),
        plan_(plan),
        columns_(columns),
        pending_(pending),
        out_(out),
        start_(std::chrono::steady_clock::now()) {}

  void commit(std::int64_t index, const std::vector<double>& values, int from) {
    const Task task = plan_.task(index);
    if (values.size() != static_cast<std::size_t>(task.count) * static_cast<std::size_t>(columns_))
      throw output_error("the result of " + describe(task) + " from rank " + std::to_string(from) +
                         " has the wrong size");
    try {
      write_part(parts_, task, columns_, values, key_);
    } catch (const Failure& f) {
      throw TaskFailure(f.status, "the task of " + describe(task) + " failed: " + f.what());
    }
    ++committed_;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::int64_t done = plan_.tasks() - pending_ + committed_;
    const double left =
        elapsed / static_cast<double>(committed_) * static_cast<double>(pending_ - committed_);
    out_ << fmtio::printf_string(
                "  task %lld/%lld (%s, rank %d) done: %.1f %%, %.1f s, about %.0f s left\n",
                static_cast<long long>(index) + 1, static_cast<long long>(plan_.tasks()),
                describe(task).c_str(), from,
                100.0 * static_cast<double>(done) / static_cast<double>(plan_.tasks()), elapsed,
                left)
         << std::flush;
  }

  void drain(Comm& comm, bool wait) {
    std::int64_t index = 0;
    std::vector<double> values;
    int from = 0;
    while (committed_ < pending_ && comm.receive_result(index, values, from, wait))
      commit(index, values, from);
  }

  bool finished() const { return committed_ >= pending_; }

 private:
  fs::path parts_;
  std::uint64_t key_;
  const Plan& plan_;
  int columns_;
  std::int64_t pending_, committed_ = 0;
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_;
};

// Computes tasks, reusing a realization's fault model and source functions for all its blocks.
class Computer {
 public:
  Computer(const Setup& s, const Plan& plan) : s_(s), plan_(plan) {}
  std::vector<double> compute(const Task& task) {
    if (task.realization != current_) {
      realization_.reset();
      const ScenarioFacts& f = s_.simulation->facts();
      realization_ = s_.simulation->realize(
          task.realization, realization_seeds(f.seeds, task.realization, f.draws_per_realization));
      current_ = task.realization;
    }
    const std::span<const Site> sites(s_.sites.data() + task.first_site,
                                      static_cast<std::size_t>(task.count));
    std::vector<double> values;
    s_.measurer->measure(s_.simulation->spectra(*realization_, sites), values);
    return values;
  }

 private:
  const Setup& s_;
  const Plan& plan_;
  RealizationPtr realization_;
  int current_ = -1;
};

// gmpe-kappa.csv and gmpe-kappa-search.csv of --fit-kappa, and its console line; `h` the
// residual table's header.
void write_kappa_fit(const GmpeComparison& c, const std::vector<std::string>& h,
                     const fs::path& dir, std::ostream& out) {
  const KappaFit::Result fit = c.kappa_fit()->result();
  const KappaGrid& grid = c.kappa_fit()->grid();
  std::vector<std::string> kh(h.begin(), h.end() - 1);
  kh.emplace_back(
      "--fit-kappa: the records of every site and realization made again with exp(-pi kappa0 "
      "f) in place of the run's kappa, kappa0 = 0 to 0.1 s in steps of 0.005 s; before = the "
      "run's records");
  write_text(dir / "gmpe-kappa.csv", kappa_csv(kh, fit, grid, c.models()[c.kappa_model()]->name()));
  write_text(dir / "gmpe-kappa-search.csv", kappa_search_csv(kh, fit, grid));
  if (fit.sites > 0)
    out << fmtio::printf_string(
        "  --fit-kappa: kappa0 = %.3f s; mean squared ln bias over PGA and PSA up to 1 s %.4f "
        "before, %.4f after\n",
        grid.kappas[fit.best], fit.own_mean_squared, fit.mean_squared[fit.best]);
}

// gmpe-sigma.csv and gmpe-sigma.png; `h` the residual table's header, `notes` the bias plot's.
void write_sigma_split(const Options& o, const Setup& s, const GmpeComparison& c,
                       const std::vector<std::string>& h, const std::string& notes,
                       const fs::path& dir) {
  const std::vector<SigmaSplit::Row> split = c.sigma_split().rows();
  std::vector<std::string> sh(h.begin(), h.end() - 1);
  sh.emplace_back(
      "residual d = ln(value / median) of every site and realization, split as the models split "
      "sigma (Al Atik et al., 2010, Seismol. Res. Lett. 81(5)): bias = mean of d; tau = standard "
      "deviation over the realizations of the event term (the realization's mean d over the "
      "sites); phi = that of d less the event term; sigma = sqrt(tau^2 + phi^2); phi_S2S = that "
      "of the sites' mean d over the realizations; phi_SS = phi without the site terms (the "
      "spread of one site over the realizations); model_* = the model's, mean over the sites");
  write_text(dir / "gmpe-sigma.csv", sigma_csv(sh, split, c.models()));
  const std::string title = fmtio::printf_string(
      "ensemble sigma split vs. models: Mw %.2f, %zu sites, %d realizations",
      s.simulation->facts().gmpe.earthquake.mw, s.sites.size(), o.realizations);
  plot_sigma((dir / "gmpe-sigma.png").string(), split, c.models(), title, notes);
}

// gmpe-residuals.csv and gmpe-bias.png, headed as duvore-wave heads them; with them the kappa
// fit and the split of sigma.
void write_comparison(const Options& o, const Setup& s, const Assembly& a, const GmpeComparison& c,
                      const std::string& range, const std::string& notes, std::ostream& out) {
  const wave::GmpeScenario& g = s.simulation->facts().gmpe;
  const gmpe::Earthquake& eq = g.earthquake;
  const std::string vs30 = fmtio::printf_string("%g m/s", s.vs30.value);
  std::vector<std::string> h = a.header;
  h.push_back(wave::models_header_line(
      s.info.input_name, g, vs30 + " (" + s.vs30.source + ") where the site gives none"));
  for (std::string& line : wave::model_reference_lines(c.models())) h.push_back(std::move(line));
  h.emplace_back(
      "distances from the whole fault plane of the input; simulated = geometric mean over the "
      "realizations; residual = ln(simulated / median); mean_residual = mean over the "
      "realizations of ln(value / median); sigma the model's total standard deviation of ln");
  write_text(a.dir / "gmpe-residuals.csv", c.residual_csv(h, a.scale));
  const auto own = static_cast<std::size_t>(std::count_if(
      s.sites.begin(), s.sites.end(), [](const Site& x) { return x.vs30.has_value(); }));
  const std::string vs30_title = own == s.sites.size() ? std::string("Vs30 of the sites")
                                 : own == 0            ? "Vs30 " + vs30
                                                       : "Vs30 of the sites or " + vs30;
  const std::string title = fmtio::printf_string(
      "ensemble vs. models: Mw %.2f %s, %s, %zu sites, %d realizations", eq.mw,
      gmpe::mechanism_name(eq.mechanism), vs30_title.c_str(), s.sites.size(), o.realizations);
  std::string n = notes;
  n.replace(0, n.find(" | "), "mean over the sites and " + range);
  c.plot_bias((a.dir / "gmpe-bias.png").string(), title, n);
  c.plot_distance((a.dir / "gmpe-distance.png").string(), title, n, a.scale);
  if (c.kappa_fit()) write_kappa_fit(c, h, a.dir, out);
  write_sigma_split(o, s, c, h, n, a.dir);
}

// "realization R" or "realizations R to S".
std::string realization_range(const Options& o) {
  return o.realizations == 1 ? "realization " + std::to_string(o.first)
                             : "realizations " + std::to_string(o.first) + " to " +
                                   std::to_string(o.first + o.realizations - 1);
}

// The header lines of every table.
std::vector<std::string> table_header(const Options& o, const Setup& s,
                                      const wave::UnitScale& scale) {
  const ScenarioFacts& f = s.simulation->facts();
  std::vector<std::string> header = {
      "duvore-ensemble: " + s.info.input_name + " (" +
          fmtio::printf_string("Mw %.2f", f.moment_magnitude) + ", " + std::to_string(f.subfaults) +
          " sub-faults); " + realization_range(o) + "; " + std::to_string(s.sites.size()) +
          " sites",
      "corrections: " + wave::describe_corrections(s.measurer->corrections()),
      wave::units_line(scale, o.damping) + "; JMA level in cm/s2"};
  if (!o.free_surface) header.emplace_back(wave::full_space_note);
  return header;
}

// The maps of the median PGA and PSA at 1 s.
void draw_maps(const Options& o, const Setup& s, const Medians& medians, const std::string& notes,
               const wave::UnitScale& scale, const fs::path& dir) {
  const ScenarioFacts& f = s.simulation->facts();
  const struct {
    const char* file;
    const char* what;
    const std::vector<double>* values;
  } maps[] = {{"map-PGA.png", "PGA (RotD50)", &medians.pga},
              {"map-PSA-1.0s.png", "PSA (RotD50) at 1.0 s", &medians.psa_1s}};
  for (const auto& m : maps) {
    MapData d;
    d.title = std::string("median ") + m.what + ": " + s.info.input_name;
    d.notes = notes;
    d.quantity = std::string("median ") + m.what + " (" + scale.acc_name + ")";
    double lo = 0, hi = 0;
    for (double v : *m.values)
      if (v > 0) lo = lo > 0 ? std::min(lo, v) : v, hi = std::max(hi, v);
    d.quantity += fmtio::printf_string(": %.3g to %.3g", lo, hi);
    d.sites = &s.sites;
    d.values = *m.values;
    d.grid = o.grid;
    d.grid_lonlat = o.grid_lonlat;
    d.frame = s.frame ? &*s.frame : nullptr;
    d.lonlat = &s.lonlat;
    d.fault = f.plane;
    d.epicentre_x = f.xh;
    d.epicentre_y = f.yh;
    draw_map((dir / m.file).string(), d);
  }
}

// What varies, with the models' parameters for this scenario, for the heads of ruptures.csv
// and of the input files.
std::string variation_text(const Options& o, const ScenarioFacts& f) {
  if (!o.vary.any())
    return "nothing of the rupture varies: only the random phases and the rupture-time "
           "perturbations (the input's hypocentre, slips and stress drops)";
  std::string t = "varies: " + variation::choice_text(o.vary);
  if (o.vary.hypocentre) {
    t += "; hypocentre uniform in 20-80 % of the length and of the width (SCEC Broadband "
         "Platform)";
  }
  if (o.vary.slip) {
    const variation::VonKarman m = variation::mai_beroza_2002(f.moment_magnitude);
    t += fmtio::printf_string(
        "; slip: the input's slips times a log-normal von Karman field (Mai and Beroza, "
        "2002: a_x %.3g km, a_z %.3g km, H %.2f; coefficient of variation %.2f), "
        "moment kept",
        m.ax / 1000, m.az / 1000, m.hurst, variation::slip_cov);
  }
  if (o.vary.stress) {
    t += fmtio::printf_string("; stress drop: one log-normal factor, sigma of ln %g",
                              o.stress_sigma_ln);
  }
  return t;
}

void write_ruptures(const Options& o, const Setup& s, const std::vector<std::string>& header,
                    const std::string& range, const fs::path& dir) {
  const ScenarioFacts& f = s.simulation->facts();
  std::vector<RuptureRow> rows;
  std::vector<Seeds> seeds;
  for (int r = o.first; r < o.first + o.realizations; ++r) {
    seeds.push_back(realization_seeds(f.seeds, r, f.draws_per_realization));
    rows.push_back(s.simulation->rupture(r, seeds.back()));
  }
  const std::vector<std::string> h = {
      header.front(), variation_text(o, f),
      "per realization: hypocentre, Mw of the whole fault, stress-drop factor, slip over the "
      "sub-faults with slip (mean, largest, coefficient of variation), and the states of the "
      "phase and rupture-time streams, which duvore2013 takes as the input file's seeds (" +
          range + ")"};
  write_text(dir / "ruptures.csv", ruptures_csv(h, o.first, rows, seeds));
}

// DIR/inputs/realization-NNNNN.csv: each realization as an input file of duvore2013 with the
// first sites (as many as a file may hold) as its observation points.
void write_inputs(const Options& o, const Setup& s, const std::string& range, const fs::path& dir) {
  const ScenarioFacts& f = s.simulation->facts();
  const fs::path folder = dir / inputs_folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder))
    throw output_error(folder.string() + ": cannot create the folder");
  const std::size_t n = std::min(s.sites.size(), static_cast<std::size_t>(f.input_points));
  const std::span<const Site> points(s.sites.data(), n);
  for (int r = o.first; r < o.first + o.realizations; ++r) {
    const std::vector<std::string> comments = {
        "duvore-ensemble: realization " + std::to_string(r) + " of " + s.info.input_name + " (" +
            range + "); " + variation_text(o, f),
        "observation points: sites 0 to " + std::to_string(n - 1) +
            " of the ensemble; the seeds are the realization's states of the two streams"};
    write_text(folder / input_file_name(r),
               s.simulation->input_file_text(
                   r, realization_seeds(f.seeds, r, f.draws_per_realization), points, comments));
  }
}

void write_outputs(const Options& o, const Setup& s, const Plan& plan, const fs::path& dir,
                   std::ostream& out) {
  const ScenarioFacts& f = s.simulation->facts();
  write_text(dir / "sites.csv", sites_csv(s.sites, f.plane, s.lonlat));
  Assembly a;
  a.dir = dir;
  a.parts_dir = dir / "parts";
  a.run_key = s.key;
  a.sites = &s.sites;
  a.plan = &plan;
  a.measurer = s.measurer.get();
  a.scale = wave::unit_scale(o.units);
  a.header = table_header(o, s, a.scale);
  a.gmf_imts = o.gmf_imts;
  a.lonlat = &s.lonlat;
  const std::string range = realization_range(o);
  std::optional<WaveformFile> waveforms;
  if (!o.waveforms.empty()) {
    WaveformInfo w;
    w.first = o.first;
    w.realizations = o.realizations;
    w.samples = s.measurer->waveform_samples();
    w.motions = s.measurer->waveform_motions();
    wave::ResultSpectra grid;
    grid.nom = f.nom;
    grid.dom = as_result_dom(f.dom);
    w.dt = wave::exact_time_step(grid, f.listing).dt;
    w.corrections = wave::describe_corrections(s.measurer->corrections());
    w.sites = &s.sites;
    w.lonlat = &s.lonlat;
    if (o.origin) w.origin = geo::origin_text(*o.origin);
    w.description = a.header;
    waveforms.emplace(o.waveforms, w);
    a.waveforms = &*waveforms;
  }
  std::optional<GmpeComparison> comparison;
  if (o.gmpe) {
    comparison.emplace(f.gmpe, s.sites, s.vs30.value, *s.measurer);
    a.gmpe = &*comparison;
  }
  write_ruptures(o, s, a.header, range, dir);
  const Medians medians = write_tables(a);
  if (waveforms) waveforms->commit();
  write_text(dir / "sitemesh.csv", sitemesh_csv(s.sites, s.lonlat));
  const std::string notes =
      "median of " + range + " | " + wave::corrections_notes(s.measurer->corrections());
  draw_maps(o, s, medians, notes, a.scale, dir);
  if (comparison) write_comparison(o, s, a, *comparison, range, notes, out);
  if (o.write_inputs) write_inputs(o, s, range, dir);
  write_text(dir / "run.json", s.run_json);
  std::error_code ec;
  fs::remove_all(dir / "parts", ec);
  out << "  written to " << dir.string()
      << ": sites.csv, ruptures.csv, intensity-measures.csv, statistics.csv, sitemesh.csv, "
         "gmf-data.csv, "
         "map-PGA.png, map-PSA-1.0s.png, "
      << (comparison ? "gmpe-residuals.csv, gmpe-bias.png, gmpe-distance.png, gmpe-sigma.csv, "
                       "gmpe-sigma.png, "
                     : "")
      << (o.fit_kappa ? "gmpe-kappa.csv, gmpe-kappa-search.csv, " : "")
      << (o.write_inputs ? std::string(inputs_folder) + "/, " : std::string())
      << (s.frame ? "sites.geojson, " : "") << "run.json"
      << (o.waveforms.empty() ? std::string() : "; the waveforms to " + o.waveforms) << '\n';
}

void report(std::ostream& err, const Comm& comm, const std::string& message) {
  err << "duvore-ensemble: ";
  if (comm.size() > 1 && comm.rank() != 0) err << "rank " << comm.rank() << ": ";
  err << fmtio::printable(message, true) << "\n" << std::flush;
}

// Every process reads the scenario, the sites and the tables. Returns 0, or the exit status of
// the job when any process failed; rank 0 speaks for all, another rank only when it alone failed
// (a file it cannot see).
int prepare_everywhere(const Options& o, Comm& comm, std::ostream& err,
                       std::unique_ptr<Setup>& setup) {
  const bool root = comm.rank() == 0;
  std::ostream no_warnings(nullptr);
  int local = 0;
  std::string message;
  try {
    setup = prepare(o, root ? err : no_warnings);
  } catch (const Failure& f) {
    local = static_cast<int>(f.status);
    message = f.what();
    if (f.usage) message += "\n(duvore-ensemble --help lists the options)";
  }
  const int root_status = comm.broadcast(local);
  if (local != 0 && (root || root_status == 0)) report(err, comm, message);
  return comm.max_over_ranks(local);
}

// Rank 0's verdict on the output folder, shared with every process: 0 work (`pending` the tasks
// to do; rank 0 holds the folder's `lock`), -1 complete, else an exit status.
int folder_verdict(const Options& o, const Setup& s, const Plan& plan, const fs::path& dir,
                   Comm& comm, std::optional<FolderLock>& lock, std::vector<std::int64_t>& pending,
                   std::ostream& err) {
  int state = 0;
  if (comm.rank() == 0) {
    try {
      if (prepare_folder(o, s, plan, dir, lock, pending) == FolderState::complete) state = -1;
    } catch (const Failure& f) {
      report(err, comm, f.what());
      state = static_cast<int>(f.status);
    }
  }
  state = comm.broadcast(state);
  if (state == 0) comm.broadcast(pending);
  return state;
}

void announce(const Options& o, const Setup& s, const Plan& plan, std::size_t pending,
              const Comm& comm, std::ostream& out) {
  const ScenarioFacts& f = s.simulation->facts();
  out << "duvore-ensemble: " << s.info.input_name << ": " << s.sites.size() << " sites, "
      << "realizations " << o.first << " to " << o.first + o.realizations - 1 << "; "
      << plan.tasks() << " tasks of up to " << plan.block() << " sites, "
      << plan.tasks() - static_cast<std::int64_t>(pending) << " done before, " << pending
      << " to do on " << comm.size() << " process(es); " << f.subfaults << " sub-faults, nom "
      << f.nom << "\n"
      << std::flush;
}

// This process's share of the pending tasks: computed, and committed by rank 0 or sent to it.
// A failed task ends the whole job.
ExitStatus compute_share(const Setup& s, const Plan& plan, const std::vector<std::int64_t>& pending,
                         Collector& collector, Comm& comm, std::ostream& err) {
  Computer computer(s, plan);
  for (const std::int64_t index : share_of_rank(pending, comm.rank(), comm.size())) {
    const Task task = plan.task(index);
    try {
      const std::vector<double> values = computer.compute(task);
      if (comm.rank() == 0) {
        collector.commit(index, values, 0);
        collector.drain(comm, false);
      } else {
        comm.send_result(index, values);
      }
    } catch (const std::exception& e) {
      const auto* f = dynamic_cast<const Failure*>(&e);
      const ExitStatus status =
          f != nullptr && f->status != ExitStatus::success ? f->status : ExitStatus::output;
      if (dynamic_cast<const TaskFailure*>(&e) != nullptr)
        report(err, comm, e.what());
      else
        report(err, comm, "the task of " + describe(task) + " failed: " + e.what());
      if (comm.size() > 1) comm.abort(static_cast<int>(status));
      return status;
    }
  }
  return ExitStatus::success;
}

}  // namespace

ExitStatus run_ensemble(const Options& o, Comm& comm, std::ostream& out, std::ostream& err) {
  const bool root = comm.rank() == 0;
  std::unique_ptr<Setup> setup;
  if (const int status = prepare_everywhere(o, comm, err, setup); status != 0)
    return static_cast<ExitStatus>(status);
  const Setup& s = *setup;

  const Plan plan(o.first, o.realizations, static_cast<std::int64_t>(s.sites.size()), o.block);
  const fs::path dir = output_folder(o);
  std::vector<std::int64_t> pending;
  std::optional<FolderLock> lock;  // rank 0's, on the output folder, until the run ends
  const int state = folder_verdict(o, s, plan, dir, comm, lock, pending, err);
  if (state == -1) {
    if (root) out << "  " << dir.string() << " holds the complete outputs of this run already\n";
    return ExitStatus::success;
  }
  if (state != 0) return static_cast<ExitStatus>(state);

  if (root) announce(o, s, plan, pending.size(), comm, out);
  Collector collector(dir / "parts", plan, s.measurer->columns(), s.key,
                      static_cast<std::int64_t>(pending.size()), out);
  if (const ExitStatus status = compute_share(s, plan, pending, collector, comm, err);
      status != ExitStatus::success)
    return status;
  if (!root) {
    comm.finish_sending();
    return ExitStatus::success;
  }
  try {
    collector.drain(comm, true);
    write_outputs(o, s, plan, dir, out);
  } catch (const Failure& f) {
    report(err, comm, f.what());
    if (comm.size() > 1) comm.abort(static_cast<int>(f.status));
    return f.status;
  }
  return ExitStatus::success;
}

}  // namespace duvore::ensemble
