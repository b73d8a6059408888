#include "ensemble/outputs.h"

#include <charconv>
#include <cstdio>

#include "ensemble/parts.h"
#include "ensemble/statistics.h"
#include "fmtio/failure.h"
#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "fmtio/printf.h"
#include "wave/report.h"

namespace duvore::ensemble {

namespace {

void json_string(std::string& out, const std::string& s);  // below, with run.json

// Degrees to nine decimals (0.1 mm), without trailing zeros.
void append_degrees(std::string& out, double v) {
  std::string s = fmtio::printf_string("%.9f", v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  out += s;
}

void append_fixed1(std::string& out, double v) { out += fmtio::printf_string("%.1f", v); }

// Appends the header lines "# ..." of a table.
void append_comments(std::string& out, const std::vector<std::string>& header) {
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
}

std::vector<double> read_task(const Assembly& a, const Task& task) {
  std::optional<std::vector<double>> values =
      read_part(a.parts_dir, task, a.measurer->columns(), a.run_key);
  if (!values)
    throw output_error(part_path(a.parts_dir, task).string() + ": the result of realization " +
                       std::to_string(task.realization) + ", sites " +
                       std::to_string(task.first_site) + " to " +
                       std::to_string(task.first_site + task.count - 1) +
                       " is missing or damaged; run the same command again to compute it");
  return std::move(*values);
}

// A table written as it is formed: the buffer goes to the file every few megabytes.
class Table {
 public:
  explicit Table(const std::filesystem::path& path) : file_(path) {}
  std::string& text() { return file_.buffer(); }
  void row_done() { file_.written(); }
  void commit() { file_.commit(); }

 private:
  fmtio::OutputFile file_;
};

std::size_t column_named(const Measurer& m, const std::string& name) {
  const std::vector<Column>& c = m.column_list();
  for (std::size_t i = 0; i < c.size(); ++i)
    if (c[i].name == name) return i;
  throw std::logic_error("no measure " + name);
}

// Columns of gmf-data.csv: the chosen IMTs, RotD50, PGA and SA in g, PGV in cm/s.
struct GmfColumn {
  std::string heading;
  std::size_t column;  // in the measures
  double factor;       // from SI
};

std::vector<GmfColumn> gmf_columns(const Measurer& m, const std::vector<GmfImt>& imts) {
  std::vector<GmfColumn> g;
  for (const GmfImt& imt : imts) {
    if (imt.name == "PGV")
      g.push_back({"gmv_PGV", column_named(m, "PGV-RotD50"), 100});
    else if (imt.name == "PGA")
      g.push_back({"gmv_PGA", column_named(m, "PGA-RotD50"), 1 / wave::standard_gravity});
    else
      g.push_back({"gmv_" + imt.name,
                   column_named(m, "PSA-RotD50-" + period_label(imt.period) + "s"),
                   1 / wave::standard_gravity});
  }
  return g;
}

}  // namespace

void write_text(const std::filesystem::path& path, const std::string& text) {
  fmtio::OutputFile file(path);
  file.write(text);
  file.commit();
}

void append_number(std::string& out, double v) { wave::append_number(out, v); }

void append_shortest(std::string& out, double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

std::string sites_csv(const std::vector<Site>& sites, const gmpe::FaultPlane& plane,
                      const std::vector<geo::LonLat>& lonlat) {
  const bool geographic = !sites.empty() && lonlat.size() == sites.size();
  std::string out = geographic ? "site_id,site,lon,lat,x(m),y(m),z(m),vs30(m/s),Rrup(m),Rjb(m)\n"
                               : "site_id,site,x(m),y(m),z(m),vs30(m/s),Rrup(m),Rjb(m)\n";
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const Site& s = sites[i];
    out.append(std::to_string(i)).append(",").append(s.name).append(",");
    if (geographic) {
      append_degrees(out, lonlat[i].lon);
      out += ',';
      append_degrees(out, lonlat[i].lat);
      out += ',';
    }
    append_shortest(out, s.x);
    out += ',';
    append_shortest(out, s.y);
    out += ',';
    append_shortest(out, s.z);
    out += ',';
    if (s.vs30) append_shortest(out, *s.vs30);
    out += ',';
    // The library gives km, the unit of the models; the file keeps the sites' metres.
    const gmpe::Distances d = gmpe::distances(plane, {s.x, s.y, s.z});
    append_fixed1(out, d.rrup * 1000);
    out += ',';
    append_fixed1(out, d.rjb * 1000);
    out += '\n';
  }
  return out;
}

std::string input_file_name(int realization) {
  return fmtio::printf_string("realization-%05d.csv", realization);
}

std::string ruptures_csv(const std::vector<std::string>& header, int first,
                         const std::vector<RuptureRow>& rows, const std::vector<Seeds>& seeds) {
  std::string out;
  append_comments(out, header);
  out +=
      "realization,hypocentre_x(m),hypocentre_y(m),hypocentre_z(m),Mw,stress_factor,"
      "slip_mean(m),slip_max(m),slip_cov,phase_seed,rupture_seed\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RuptureRow& r = rows[i];
    out += std::to_string(first + static_cast<int>(i));
    for (const double v : {r.xh, r.yh, r.zh}) {
      out += ',';
      append_shortest(out, v);
    }
    for (const double v : {r.mw, r.stress_factor, r.slip.mean, r.slip.max, r.slip.cov}) {
      out += ',';
      append_number(out, v);
    }
    out += ',' + std::to_string(seeds[i].phase) + ',' + std::to_string(seeds[i].rupture) + '\n';
  }
  return out;
}

std::string sitemesh_csv(const std::vector<Site>& sites, const std::vector<geo::LonLat>& lonlat) {
  if (!sites.empty() && lonlat.size() == sites.size()) {
    bool short_names = true, vs30 = true;
    for (const Site& s : sites) {
      short_names = short_names && s.name.size() <= 8;
      vs30 = vs30 && s.vs30.has_value();
    }
    std::string out = "site_id,lon,lat";
    if (short_names) out += ",custom_site_id";
    if (vs30) out += ",vs30";
    out += '\n';
    for (std::size_t i = 0; i < sites.size(); ++i) {
      out += fmtio::printf_string("%zu,%.5f,%.5f", i, lonlat[i].lon, lonlat[i].lat);
      if (short_names) out.append(",").append(sites[i].name);
      if (vs30) {
        out += ',';
        append_shortest(out, *sites[i].vs30);
      }
      out += '\n';
    }
    return out;
  }
  std::string out = "site_id,x,y,custom_site_id\n";
  for (std::size_t i = 0; i < sites.size(); ++i) {
    out.append(std::to_string(i)).append(",");
    append_shortest(out, sites[i].x);
    out += ',';
    append_shortest(out, sites[i].y);
    out.append(",").append(sites[i].name).append("\n");
  }
  return out;
}

namespace {

// The factors from SI to the tables' units, per column of the part files.
std::vector<double> column_factors(const Measurer& m, const wave::UnitScale& scale) {
  std::vector<double> factor;
  for (const Column& c : m.column_list()) factor.push_back(factor_of(c.quantity, scale));
  return factor;
}

// intensity-measures.csv and gmf-data.csv, realization by realization: one row per realization
// and site, reading one part file at a time.
void write_realization_tables(const Assembly& a, const std::vector<double>& factor) {
  const Plan& plan = *a.plan;
  const std::vector<Site>& sites = *a.sites;
  const std::vector<Column>& columns = a.measurer->column_list();
  const auto width = static_cast<std::size_t>(a.measurer->columns());  // values per site
  const std::vector<GmfColumn> gmf = gmf_columns(*a.measurer, a.gmf_imts);
  Table measures(a.dir / "intensity-measures.csv");
  Table gmf_data(a.dir / "gmf-data.csv");
  std::string& t = measures.text();
  append_comments(t, a.header);
  t += "realization,site_id,site";
  for (const Column& c : columns) t.append(",").append(column_heading(c, a.scale));
  t += '\n';
  std::string& g = gmf_data.text();
  g += "event_id,site_id";
  for (const GmfColumn& c : gmf) g.append(",").append(c.heading);
  g += '\n';
  for (std::int64_t index = 0; index < plan.tasks(); ++index) {
    const Task task = plan.task(index);
    const std::vector<double> values = read_task(a, task);
    const std::string realization = std::to_string(task.realization);
    // Hazard tools count events from 0: event_id = realization - first.
    const std::string event = std::to_string(task.realization - plan.first());
    for (int i = 0; i < task.count; ++i) {
      const std::int64_t site = task.first_site + i;
      const double* v = values.data() + static_cast<std::size_t>(i) * width;
      const std::string id = std::to_string(site);
      t.append(realization).append(",").append(id).append(",");
      t.append(sites[static_cast<std::size_t>(site)].name);
      for (std::size_t c = 0; c < factor.size(); ++c) {  // the table's columns of them
        t += ',';
        append_number(t, v[c] * factor[c]);
      }
      t += '\n';
      measures.row_done();
      if (a.waveforms)
        a.waveforms->write(task.realization - plan.first(), site,
                           v + a.measurer->waveform_offset());
      g.append(event).append(",").append(id);
      for (const GmfColumn& c : gmf) {
        g += ',';
        append_number(g, v[c.column] * c.factor);
      }
      g += '\n';
      gmf_data.row_done();
    }
  }
  measures.commit();
  gmf_data.commit();
}

// One row of statistics.csv: a site's measure over the realizations.
void append_statistics_row(std::string& s, const std::string& lead, const std::string& heading,
                           const Summary& sum) {
  s.append(lead).append(",").append(heading).append(",");
  if (sum.geometric_mean) append_number(s, *sum.geometric_mean);
  s += ',';
  if (sum.sigma_ln) append_number(s, *sum.sigma_ln);
  for (double p : {sum.p16, sum.p50, sum.p84}) {
    s += ',';
    append_number(s, p);
  }
  s += '\n';
}

// sites.geojson, with --origin: one feature per site, its point and Vs30, and the median and
// σ of ln of each measure.
class SiteFeatures {
 public:
  explicit SiteFeatures(const Assembly& a) {
    if (!(a.lonlat && !a.sites->empty() && a.lonlat->size() == a.sites->size())) return;
    table_.emplace(a.dir / "sites.geojson");
    table_->text() += "{\"type\": \"FeatureCollection\", \"features\": [\n";
  }
  bool on() const { return table_.has_value(); }

  void begin(std::int64_t site, const geo::LonLat& p, const Site& the_site) {
    std::string& f = table_->text();
    f += site == 0 ? "" : ",\n";
    f += "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": [";
    append_degrees(f, p.lon);
    f += ", ";
    append_degrees(f, p.lat);
    f += "]}, \"properties\": {\"site_id\": " + std::to_string(site) + ", \"site\": ";
    json_string(f, the_site.name);
    f += ", \"vs30\": ";
    if (the_site.vs30)
      append_shortest(f, *the_site.vs30);
    else
      f += "null";
  }
  void add(const std::string& heading, const Summary& sum) {
    std::string& f = table_->text();
    f += ", ";
    json_string(f, heading + " median");
    f += ": ";
    append_number(f, sum.p50);
    f += ", ";
    json_string(f, heading + " sigma_ln");
    f += ": ";
    if (sum.sigma_ln)
      append_number(f, *sum.sigma_ln);
    else
      f += "null";
  }
  void end() {
    table_->text() += "}}";
    table_->row_done();
  }
  void commit() {
    if (!table_) return;
    table_->text() += "\n]}\n";
    table_->commit();
  }

 private:
  std::optional<Table> table_;
};

// statistics.csv, block of sites by block (reading the block's part of every realization), the
// sites handed to the model comparison, sites.geojson, and the medians of the maps.
class StatisticsWriter {
 public:
  StatisticsWriter(const Assembly& a, const std::vector<double>& factor)
      : a_(a),
        factor_(factor),
        columns_(a.measurer->column_list()),
        width_(static_cast<std::size_t>(a.measurer->columns())),
        pga_(column_named(*a.measurer, "PGA-RotD50")),
        psa_1s_(column_named(*a.measurer, "PSA-RotD50-1.0s")),
        statistics_(a.dir / "statistics.csv"),
        features_(a),
        block_(static_cast<std::size_t>(a.plan->realizations())),
        series_(block_.size()),
        site_rows_(block_.size()) {
    medians_.pga.assign(a.sites->size(), 0.0);
    medians_.psa_1s.assign(a.sites->size(), 0.0);
    append_comments(statistics_.text(), a.header);
    statistics_.text() += "site_id,site,measure,geometric_mean,sigma_ln,p16,p50,p84\n";
  }

  void write_block(std::int64_t b) {
    const Plan& plan = *a_.plan;
    for (std::size_t r = 0; r < block_.size(); ++r)
      block_[r] = read_task(a_, plan.task(static_cast<std::int64_t>(r) * plan.blocks() + b));
    const Task first = plan.task(b);
    for (int i = 0; i < first.count; ++i) write_site(i, first.first_site + i);
  }

  Medians finish() {
    statistics_.commit();
    features_.commit();
    return std::move(medians_);
  }

 private:
  // Site `site`, the i-th of the block.
  void write_site(int i, std::int64_t site) {
    const std::size_t row = static_cast<std::size_t>(i) * width_;
    const auto at = static_cast<std::size_t>(site);
    if (a_.gmpe) {
      for (std::size_t r = 0; r < block_.size(); ++r) site_rows_[r] = block_[r].data() + row;
      a_.gmpe->add_site(at, site_rows_);
    }
    const Site& the_site = (*a_.sites)[at];
    const std::string lead = std::to_string(site) + "," + the_site.name;
    if (features_.on()) features_.begin(site, (*a_.lonlat)[at], the_site);
    for (std::size_t c = 0; c < factor_.size(); ++c) {
      // Intensities are logarithms of the JMA level already; their statistics follow from the
      // level's.
      if (columns_[c].quantity == Quantity::intensity) continue;
      for (std::size_t r = 0; r < block_.size(); ++r) series_[r] = block_[r][row + c] * factor_[c];
      const Summary sum = summarize(series_);
      const std::string heading = column_heading(columns_[c], a_.scale);
      append_statistics_row(statistics_.text(), lead, heading, sum);
      statistics_.row_done();
      if (features_.on()) features_.add(heading, sum);
      if (c == pga_) medians_.pga[at] = sum.p50;
      if (c == psa_1s_) medians_.psa_1s[at] = sum.p50;
    }
    if (features_.on()) features_.end();
  }

  const Assembly& a_;
  const std::vector<double>& factor_;
  const std::vector<Column>& columns_;
  std::size_t width_;  // values per site
  std::size_t pga_, psa_1s_;
  Table statistics_;
  SiteFeatures features_;
  std::vector<std::vector<double>> block_;  // per realization, the block's values
  std::vector<double> series_;              // a site's measure over the realizations
  std::vector<const double*> site_rows_;    // a site's row of each realization
  Medians medians_;
};

Medians write_statistics(const Assembly& a, const std::vector<double>& factor) {
  StatisticsWriter writer(a, factor);
  for (std::int64_t b = 0; b < a.plan->blocks(); ++b) writer.write_block(b);
  return writer.finish();
}

}  // namespace

Medians write_tables(const Assembly& a) {
  const std::vector<double> factor = column_factors(*a.measurer, a.scale);
  write_realization_tables(a, factor);
  return write_statistics(a, factor);
}

namespace {

void json_string(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmtio::printf_string("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string json_number(double v) {
  std::string s;
  append_shortest(s, v);
  return s;
}

std::string json_optional(const std::optional<double>& v) {
  return v ? json_number(*v) : std::string("null");
}

// "sites": where they come from, the file or grid, the origin, the count.
void append_sites(std::string& j, const RunInfo& info) {
  j += "  \"sites\": {\"from\": ";
  json_string(j, info.sites_from);
  if (!info.sites_name.empty()) {
    j += ", \"file\": ";
    json_string(j, info.sites_name);
    j += ", \"sha256\": ";
    json_string(j, info.sites_digest);
  }
  if (info.grid) {
    const GridSpec& g = *info.grid;
    j += ", \"grid\": [";
    const double v[6] = {g.xmin, g.xmax, g.dx, g.ymin, g.ymax, g.dy};
    for (int i = 0; i < 6; ++i) j += (i ? ", " : "") + json_number(v[i]);
    j += "]";
  }
  if (info.grid_lonlat) {
    const LonLatGridSpec& g = *info.grid_lonlat;
    j += ", \"grid_lonlat\": [";
    const double v[6] = {g.lonmin, g.lonmax, g.dlon, g.latmin, g.latmax, g.dlat};
    for (int i = 0; i < 6; ++i) j += (i ? ", " : "") + json_number(v[i]);
    j += "]";
  }
  // Only with --origin, so that a run without it keeps its description.
  if (info.origin)
    j += ", \"origin\": [" + json_number(info.origin->lon) + ", " + json_number(info.origin->lat) +
         "]";
  j += ", \"count\": " + std::to_string(info.site_count) + "},\n";
}

// The options' realizations and corrections, from "realizations" to "units".
void append_corrections(std::string& j, const RunInfo& info) {
  const Options& o = *info.options;
  j += "  \"options\": {\"realizations\": " + std::to_string(o.realizations) +
       ", \"first\": " + std::to_string(o.first) +
       ", \"free_surface\": " + (o.free_surface ? "true" : "false") + ", \"site\": ";
  if (o.site_file.empty()) {
    j += "null";
  } else {
    j += "{\"file\": ";
    json_string(j, info.site_table_name);
    j += ", \"sha256\": ";
    json_string(j, info.site_table_digest);
    j += "}";
  }
  j += ", \"kappa\": " + json_optional(o.kappa) + ", \"highpass\": " + json_optional(o.highpass) +
       ", \"lowpass\": " + json_optional(o.lowpass) + ", \"damping\": " + json_number(o.damping) +
       ", \"units\": ";
  json_string(j, o.units == wave::Units::m ? "m" : o.units == wave::Units::gal ? "gal" : "g");
}

// The rest of the options, from "gmpe" to the end of "options".
void append_choices(std::string& j, const Options& o) {
  j += std::string(", \"gmpe\": ") + (o.gmpe ? "true" : "false") +
       ", \"vs30\": " + json_optional(o.vs30);
  if (!o.gmf_imts.empty() && o.gmf_imts_given) {
    j += ", \"gmf_imts\": [";
    for (std::size_t i = 0; i < o.gmf_imts.size(); ++i) {
      if (i) j += ", ";
      json_string(j, o.gmf_imts[i].name);
    }
    j += "]";
  }
  // Only when asked for, so that a run without them keeps its description.
  if (o.vary.any()) {
    j += ", \"vary\": ";
    json_string(j, variation::choice_text(o.vary));
    if (o.vary.stress) j += ", \"stress_sigma_ln\": " + json_number(o.stress_sigma_ln);
  }
  if (o.write_inputs) j += ", \"write_inputs\": true";
  if (o.fit_kappa) j += ", \"fit_kappa\": true";
  if (!o.waveforms.empty()) j += ", \"waveforms\": true";
  if (!o.waveforms.empty() && !(o.waveform_motions == WaveformMotions{})) {
    j += ", \"waveform_motions\": ";
    json_string(j, waveform_motions_text(o.waveform_motions));
  }
  j += "},\n";
}

// "seeds": the input file's, the draws of one realization and every realization's.
void append_seeds(std::string& j, const Options& o, const ScenarioFacts& f) {
  j += "  \"seeds\": {\"input\": {\"phase\": " + std::to_string(f.seeds.phase) +
       ", \"rupture\": " + std::to_string(f.seeds.rupture) +
       "}, \"draws_per_realization\": " + std::to_string(f.draws_per_realization) +
       ",\n    \"realizations\": [";
  for (int r = o.first; r < o.first + o.realizations; ++r) {
    const Seeds s = realization_seeds(f.seeds, r, f.draws_per_realization);
    j += r == o.first ? "\n" : ",\n";
    j += "      {\"realization\": " + std::to_string(r) +
         ", \"phase\": " + std::to_string(s.phase) + ", \"rupture\": " + std::to_string(s.rupture) +
         "}";
  }
  j += "\n    ]\n  }\n}\n";
}

}  // namespace

std::string run_json(const RunInfo& info) {
  const ScenarioFacts& f = *info.facts;
  std::string j = "{\n  \"program\": \"duvore-ensemble\",\n  \"version\": ";
  json_string(j, info.version);
  j += ",\n  \"revision\": ";
  json_string(j, info.revision);
  j += ",\n  \"input\": {\"file\": ";
  json_string(j, info.input_name);
  j += ", \"sha256\": ";
  json_string(j, info.input_digest);
  j += "},\n  \"scenario\": {\"subfaults\": " + std::to_string(f.subfaults) +
       ", \"nom\": " + std::to_string(f.nom) + ", \"dom\": " + json_number(f.dom) +
       ", \"moment_magnitude\": " + json_number(f.moment_magnitude) + "},\n";
  append_sites(j, info);
  append_corrections(j, info);
  append_choices(j, *info.options);
  append_seeds(j, *info.options, f);
  return j;
}

}  // namespace duvore::ensemble
