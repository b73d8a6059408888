#include "source/source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

// OpenMP directives that vanish, without unknown-pragma warnings, when OpenMP is not found.
#ifdef _OPENMP
#define DUVORE_OMP(directive) _Pragma(directive)
#else
#define DUVORE_OMP(directive)
#endif

#include "driver/exit_status.h"
#include "driver/messages.h"
#include "fmtio/format.h"
#include "fmtio/list_output.h"
#include "fmtio/output_file.h"
#include "source/envelope.h"
#include "source/fft.h"
#include "source/ran0.h"
#include "source/synthesis.h"

namespace duvore {

namespace {

using fmtio::list_record;

// The stage repeats the limits of the tables with numbers of its own, whatever the arrays
// were allocated for.
constexpr int observation_limit = 51;
constexpr int subfault_limit = 203;

SpectrumShape shape_of(const Model& m, int is) {
  const auto i = static_cast<std::size_t>(is);
  return {m.flt.fc[i], m.flt.fmax[i], m.flt.fmaxpow[i]};
}

// A sub-fault without slip enters no sum, and its row may leave its source undefined (no
// corner frequency or fmax, as a switched-off spreadsheet row often reads). Its envelope and
// source functions are then zero instead of NaN; it still draws its phases, so that every other
// sub-fault keeps its numbers.
bool undefined_source(const Model& m, int is) {
  const SpectrumShape s = shape_of(m, is);
  const bool defined = s.fc > 0 && s.fmax > 0 && std::isfinite(s.fc) && std::isfinite(s.fmax) &&
                       std::isfinite(s.fmaxpow);
  return m.flt.slip[static_cast<std::size_t>(is)] == 0 && !defined;
}

BooreWindow window_of(const Model& m, int is, double dt, int nt, int niter) {
  if (!undefined_source(m, is))
    return boore_window(m.flt.fc[static_cast<std::size_t>(is)], dt, nt, niter);
  BooreWindow zero;
  zero.bov.assign(static_cast<std::size_t>(nt > 0 ? nt : 0), 0.0);
  zero.bovn = zero.bov;
  return zero;
}

// An envelope over the nfast samples of a series. The envelopes cover nt samples, which is
// nfast for every grid the input stage accepts; any sample beyond nt is taken as 0.
std::vector<double> over_series(std::vector<double> envelope, int nfast) {
  if (envelope.size() < static_cast<std::size_t>(nfast))
    envelope.resize(static_cast<std::size_t>(nfast), 0.0);
  return envelope;
}

// The texts of a run's progress, which do not depend on any synthesised number: the Sato
// lines are the same for every sub-fault.
struct ProgressText {
  std::string boore_console;
  std::string sato_listing;
  std::string sato_console;
};

ProgressText progress_text(const SatoEnvelope& e) {
  ProgressText t;
  t.boore_console =
      list_record() + list_record({"Boore Envelope Function is stored in boore-env.csv"});
  t.sato_listing = list_record() +
                   list_record({"XXdis(km),tbta,tctb,tdtc", e.xxdis, e.tbta, e.tctb, e.tdtc}) +
                   list_record({"ttb,ttc,ttd", e.ttb, e.ttc, e.ttd});
  t.sato_console = list_record({"Sato Envelope Function is stored in Sato-env.csv"});
  return t;
}

// The lines of sub-fault j (1-based): its progress line and, when its source functions are
// computed, the lines of its two envelopes.
void write_progress(RunContext& ctx, const ProgressText& text, int j, bool computed) {
  ctx.console.out << list_record({" Fault No. =", j});
  if (!computed) return;
  ctx.console.out << text.boore_console;
  ctx.listing.write(text.sato_listing);
  ctx.console.out << text.sato_console;
}

// Work arrays of one thread.
struct Work {
  explicit Work(int nfast)
      : fx(static_cast<std::size_t>(nfast)),
        fx1(static_cast<std::size_t>(nfast)),
        xr(static_cast<std::size_t>(nfast)) {}
  std::vector<cplx> fx, fx1;
  std::vector<double> xr;
};

// What every sub-fault shares.
struct Grid {
  int nt = 0, nom = 0, nfast = 0, niter = 0, nef = 0;
  double dt = 0, dom = 0, dur = 0, fphase = 0;
};

// Both sets of sub-fault is (0-based), drawing from the phase stream at state seed.
void compute_subfault(const Fft& fft, const Model& m, const Grid& g, int is, std::int32_t seed,
                      const std::vector<double>& sato, const std::vector<double>& saton, Arrays& a,
                      Work& w, PhaseRecord* phases) {
  const SpectrumShape shape = shape_of(m, is);
  std::vector<double> bov, bovn;
  if (g.nef == 1) {
    BooreWindow boore = window_of(m, is, g.dt, g.nt, g.niter);
    bov = over_series(std::move(boore.bov), g.nfast);
    bovn = over_series(std::move(boore.bovn), g.nfast);
  }
  const double* env = g.nef == 1 ? bov.data() : sato.data();
  const double* root_env = g.nef == 1 ? bovn.data() : saton.data();
  for (int set = 0; set < 2; ++set) {
    target_spectrum(shape, g.dom, g.nom, g.fphase, seed, w.fx.data(), w.fx1.data(),
                    set == 0 ? phases : nullptr);
    if (undefined_source(m, is)) {
      std::fill_n(a.rate.column(is, set), g.nfast, 0.0);
      std::fill_n(a.frate.column(is, set), g.nom + 1, cplx(0.0, 0.0));
      continue;
    }
    shape_series(fft, w.fx.data(), w.fx1.data(), g.dt, g.dur, env, root_env, g.niter, w.xr.data());
    std::copy(w.xr.begin(), w.xr.end(), a.rate.column(is, set));
    analyse_series(fft, a.rate.column(is, set), g.dt, w.fx.data(), a.frate.column(is, set));
  }
}

// Appends n characters of record space to the file's buffer and returns where they start.
char* reserve(fmtio::OutputFile& file, std::size_t n) {
  std::string& buffer = file.buffer();
  const std::size_t old = buffer.size();
  buffer.resize(old + n);
  return buffer.data() + old;
}

// An envelope side file: the list-directed header, then "(F12.4,5(',',E15.7))" records of
// t, the envelope and its root form from the second sample on (each ending with the comma
// the format reaches before its next value).
void write_envelope_file(const std::filesystem::path& path, const char* name,
                         const std::vector<double>& envelope, const std::vector<double>& root,
                         double dt) {
  fmtio::OutputFile file(path);
  file.write(list_record({"time,", name, "envelope"}));
  for (std::size_t i = 1; i < envelope.size(); ++i) {
    char* p = reserve(file, 12 + 2 * 16 + 2);
    p = fmtio::put_fixed(p, static_cast<double>(i) * dt, 12, 4);
    *p++ = ',';
    p = fmtio::put_exponent(p, envelope[i], 15, 7);
    *p++ = ',';
    p = fmtio::put_exponent(p, root[i], 15, 7);
    *p++ = ',';
    *p = '\n';
    file.written();
  }
  file.commit();
}

void write_phase_file(const std::filesystem::path& path, const std::vector<PhaseRecord>& phases) {
  fmtio::OutputFile file(path);
  file.write(list_record({"freq.(Hz),", "phase,", "envelope(+),", "envelope(-)"}));
  for (const PhaseRecord& r : phases) {
    fmtio::write_list(file.buffer(), {r.f, ",", r.ran, ",", r.phsav, ",", -r.phsav});
    file.written();
  }
  file.commit();
}

// The header of the two kinds of series files: the leading text, then ",Sub-Fault No." with
// the number in I3 for each sub-fault, and the ",Sub-Fault No." the format reaches after the
// last number.
void write_column_header(fmtio::OutputFile& file, const std::string& leading, int nf) {
  static constexpr std::string_view label = ",Sub-Fault No.";
  std::string& buffer = file.buffer();
  buffer += leading;
  for (int j = 1; j <= nf; ++j) {
    buffer += label;
    const std::size_t old = buffer.size();
    buffer.resize(old + 3);
    fmtio::put_integer(buffer.data() + old, j, 3);
  }
  buffer += label;
  buffer += '\n';
  file.written();
}

const char* const series_names[] = {"Moment-Rate-Acc-1.csv", "Moment-Rate-Acc-2.csv"};
const char* const amplitude_names[] = {"Moment-Rate-AccAmp-1.csv", "Moment-Rate-AccAmp-2.csv"};

// Moment-Rate-Acc-<set>.csv: "(F8.4,300(',',E17.5))" records of time and every sub-fault's
// series.
void write_series_file(const std::filesystem::path& path, const Arrays& a, const Grid& g, int nf,
                       int set) {
  fmtio::OutputFile file(path);
  write_column_header(file, "time(sec)", nf);
  const std::size_t record = 8 + static_cast<std::size_t>(nf) * 18 + 2;
  for (int i = 0; i < g.nfast; ++i) {
    char* p = reserve(file, record);
    p = fmtio::put_fixed(p, static_cast<double>(i) * g.dt, 8, 4);
    for (int is = 0; is < nf; ++is) {
      *p++ = ',';
      p = fmtio::put_exponent(p, a.rate(i, is, set), 17, 5);
    }
    *p++ = ',';
    *p = '\n';
    file.written();
  }
  file.commit();
}

// Moment-Rate-AccAmp-<set>.csv: "(F8.4,300(',',E15.7))" records of frequency, the theoretical
// amplitude bos and the modulus of every sub-fault's spectrum.
void write_amplitude_file(const std::filesystem::path& path, const Arrays& a, const Grid& g,
                          const std::vector<double>& bos, int nf, int set) {
  const double pi = 4.0 * std::atan(1.0);
  fmtio::OutputFile file(path);
  write_column_header(file, "freq.(Hz),Theory for the last sub-fault", nf);
  const std::size_t record = 8 + 16 + static_cast<std::size_t>(nf) * 16 + 2;
  for (int k = 0; k <= g.nom; ++k) {
    char* p = reserve(file, record);
    p = fmtio::put_fixed(p, static_cast<double>(k) * g.dom / (pi + pi), 8, 4);
    *p++ = ',';
    p = fmtio::put_exponent(p, bos[static_cast<std::size_t>(k)], 15, 7);
    for (int is = 0; is < nf; ++is) {
      *p++ = ',';
      p = fmtio::put_exponent(p, modulus(a.frate(k, is, set)), 15, 7);
    }
    *p++ = ',';
    *p = '\n';
    file.written();
  }
  file.commit();
}

}  // namespace

void source(RunContext& ctx, Model& m, Arrays& a) {
  if (m.obs.nob > observation_limit) stop_with(ctx, {"from Source:"}, {" NC < NOB !!!!!!!!!!!!!"});
  if (m.iflt.nf > subfault_limit) stop_with(ctx, {"from Source:"}, {" NC < NF !!!!!!!!!!!!!"});

  Grid g;
  g.nt = m.ntime.nt;
  g.dt = m.time.dt;
  g.dom = m.freq.dom;
  g.nom = m.freq.nom;
  g.nfast = 2 * g.nom;
  g.dur = static_cast<double>(g.nt) * g.dt;
  g.niter = m.nboore.niter;
  g.nef = m.iflt.nef;
  g.fphase = m.radiation.fphase;
  const int nf = m.iflt.nf;
  const bool same_phases = m.nboore.isame < 0;
  // In same-phase mode only sub-fault 1 is computed; the others copy it.
  const int ncomputed = same_phases ? std::min(nf, 1) : nf;
  const Fft fft(g.nfast);

  ctx.console.out << list_record({"  Now calculating moment-rates for all the sub-faults!"});

  // The Sato envelope depends on no sub-fault, so one serves every sub-fault.
  SatoEnvelope sato;
  ProgressText text;
  if (ncomputed > 0) {
    const SatoSource where = sato_source(m);
    sato = sato_envelope(where.magnitude, where.xxdis, g.dt, g.nt, g.niter);
    text = progress_text(sato);
  }
  const std::vector<double> sato_env = over_series(sato.sato, g.nfast);
  const std::vector<double> sato_root = over_series(sato.saton, g.nfast);

  // Each computed sub-fault draws 2 (nom + 1) phases, sub-faults in order, set 1 before set 2.
  // A cheap pass of draws gives the state at the start of every sub-fault, so that the
  // sub-faults can be computed in any order and on any thread with the same numbers.
  std::vector<std::int32_t> seeds(static_cast<std::size_t>(ncomputed));
  std::int32_t iseed = m.nboore.iseed;
  for (std::size_t c = 0; c < seeds.size(); ++c) {
    seeds[c] = iseed;
    for (int draw = 0; draw < 2 * (g.nom + 1); ++draw) ran0(iseed);
  }

  std::vector<PhaseRecord> phases(ncomputed > 0 ? static_cast<std::size_t>(g.nom) + 1 : 0);
  // The progress lines go out in sub-fault order as the sub-faults complete: a sub-fault's
  // lines wait until every earlier one has finished.
  std::vector<char> finished(static_cast<std::size_t>(ncomputed), 0);
  int next_to_report = 0;
  std::exception_ptr failure;
  DUVORE_OMP("omp parallel") {
    Work w(g.nfast);
    DUVORE_OMP("omp for schedule(dynamic)")
    for (int c = 0; c < ncomputed; ++c) {
      std::exception_ptr error;
      try {
        compute_subfault(fft, m, g, c, seeds[static_cast<std::size_t>(c)], sato_env, sato_root, a,
                         w, c == 0 ? phases.data() : nullptr);
      } catch (...) {
        error = std::current_exception();
      }
      DUVORE_OMP("omp critical(source_progress)") {
        if (error && !failure) failure = error;
        finished[static_cast<std::size_t>(c)] = 1;
        try {
          while (!failure && next_to_report < ncomputed &&
                 finished[static_cast<std::size_t>(next_to_report)]) {
            write_progress(ctx, text, next_to_report + 1, true);
            ++next_to_report;
          }
        } catch (...) {
          failure = std::current_exception();
        }
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
  m.nboore.iseed = iseed;

  for (int is = ncomputed; is < nf; ++is) {
    write_progress(ctx, text, is + 1, false);
    for (int set = 0; set < 2; ++set) {
      std::copy_n(a.rate.column(0, set), g.nfast, a.rate.column(is, set));
      std::copy_n(a.frate.column(0, set), g.nom + 1, a.frate.column(is, set));
    }
  }

  // Every computed sub-fault rewrites the envelope files, so after the run they hold the last
  // computed one; writing them once for that sub-fault gives the same files.
  std::vector<double> bos(static_cast<std::size_t>(g.nom) + 1, 0.0);
  if (ncomputed > 0) {
    const int last = ncomputed - 1;
    const BooreWindow boore = window_of(m, last, g.dt, g.nt, g.niter);
    write_envelope_file(ctx.folder / "boore-env.csv", "boore,", boore.bov, boore.bovn, g.dt);
    write_envelope_file(ctx.folder / "Sato-env.csv", "sato,", sato.sato, sato.saton, g.dt);
    if (!undefined_source(m, last)) theory_spectrum(shape_of(m, last), g.dom, g.nom, bos.data());
  }
  write_phase_file(ctx.folder / "Source(No.1)-phase.csv", phases);

  ctx.console.out << list_record() +
                         list_record({"  Two sets of the double derivatives of the normalized"}) +
                         list_record({"  moment rates are stored in"}) +
                         list_record({"  Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv"});
  // The four large files are independent of one another: they are formatted side by side.
  failure = nullptr;
  DUVORE_OMP("omp parallel for schedule(dynamic)")
  for (int file = 0; file < 4; ++file) {
    try {
      const int set = file % 2;
      if (file < 2)
        write_series_file(ctx.folder / series_names[set], a, g, nf, set);
      else
        write_amplitude_file(ctx.folder / amplitude_names[set], a, g, bos, nf, set);
    } catch (...) {
      DUVORE_OMP("omp critical(source_files)")
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace duvore
