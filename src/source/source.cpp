#include "source/source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "fmtio/stop.h"
#include "model/parallel.h"
#include "random/ran0.h"
#include "source/envelope.h"
#include "source/fft.h"
#include "source/synthesis.h"

namespace duvore {

namespace {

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

// Work arrays of one thread.
struct Work {
  explicit Work(int nfast)
      : fx(static_cast<std::size_t>(nfast)),
        fx1(static_cast<std::size_t>(nfast)),
        xr(static_cast<std::size_t>(nfast)),
        sa(static_cast<std::size_t>(nfast / 2) + 1) {}
  std::vector<cplx> fx, fx1;
  std::vector<double> xr, sa;
  HighCutFilter high_cut;  // of the last sub-fault this thread computed
};

// What every sub-fault shares.
struct Grid {
  int nt = 0, nom = 0, nfast = 0, niter = 0, nef = 0;
  double dt = 0, dom = 0, dur = 0, fphase = 0;
};

// Both sets of sub-fault is (0-based), drawing from the phase stream at state seed.
void compute_subfault(const Fft& fft, const Model& m, const Grid& g, int is, std::int32_t seed,
                      const std::vector<double>& sato, const std::vector<double>& saton,
                      SourceFunctions& a, Work& w, PhaseRecord* phases) {
  const SpectrumShape shape = shape_of(m, is);
  std::vector<double> bov, bovn;
  if (g.nef == 1) {
    BooreWindow boore = window_of(m, is, g.dt, g.nt, g.niter);
    bov = over_series(std::move(boore.bov), g.nfast);
    bovn = over_series(std::move(boore.bovn), g.nfast);
  }
  const double* env = g.nef == 1 ? bov.data() : sato.data();
  const double* root_env = g.nef == 1 ? bovn.data() : saton.data();
  // Both sets share the amplitudes; only the phases differ.
  target_amplitudes(shape, g.dom, g.nom, w.high_cut, w.sa.data());
  for (int set = 0; set < 2; ++set) {
    target_spectrum_from(w.sa.data(), g.dom, g.nom, g.fphase, seed, w.fx.data(), w.fx1.data(),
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

}  // namespace

void check_source_functions(fmtio::Transcript& t, const Model& m) {
  if (m.obs.nob > Capacities::mob)
    fmtio::stop_with(t, {"from Source:"}, {" NC < NOB !!!!!!!!!!!!!"});
  if (m.iflt.nf > Capacities::mfl)
    fmtio::stop_with(t, {"from Source:"}, {" NC < NF !!!!!!!!!!!!!"});
  // In same-phase mode every sub-fault copies sub-fault 1: without a source of its own, every
  // spectrum of the run would be zero.
  if (m.nboore.isame < 0 && m.iflt.nf > 0 && undefined_source(m, 0))
    fmtio::stop_with(
        t, {"from Source:"},
        {" Sub-fault 1 has no source to copy for the same phases !!!!!! Source Number=", 1});
}

SatoEnvelope shared_sato_envelope(const Model& m, double element_smj, const Point& point) {
  const SatoSource where = sato_source(m, element_smj, point);
  return sato_envelope(where.magnitude, where.xxdis, m.time.dt, m.ntime.nt, m.nboore.niter);
}

namespace {

Grid grid_of(const Model& m) {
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
  return g;
}

// Each computed sub-fault draws 2 (nom + 1) phases, sub-faults in order, set 1 before set 2.
// The state at the start of every sub-fault is the initial state advanced by the draws of the
// sub-faults before it (ran0_skip, without making them), so that the sub-faults can be computed
// in any order and on any thread with the same numbers. iseed is left after all the draws.
std::vector<std::int32_t> subfault_seeds(std::int32_t& iseed, int ncomputed, int nom) {
  const auto per_subfault = static_cast<std::uint64_t>(2) * (static_cast<std::uint64_t>(nom) + 1);
  std::vector<std::int32_t> seeds(static_cast<std::size_t>(ncomputed));
  for (std::size_t c = 0; c < seeds.size(); ++c) seeds[c] = ran0_skip(iseed, c * per_subfault);
  iseed = ran0_skip(iseed, seeds.size() * per_subfault);
  return seeds;
}

// The computed sub-faults on the threads. Progress is reported in sub-fault order as the
// sub-faults complete: a sub-fault waits to be reported until every earlier one has finished.
// The first failure (of a sub-fault or of the progress callback) is rethrown here.
void compute_subfaults(const Model& m, const Grid& g, const std::vector<std::int32_t>& seeds,
                       const std::vector<double>& sato_env, const std::vector<double>& sato_root,
                       const SourceProgress& progress, SourceFunctions& a,
                       std::vector<PhaseRecord>& phases) {
  const Fft fft(g.nfast);
  const auto ncomputed = static_cast<int>(seeds.size());
  std::vector<char> finished(seeds.size(), 0);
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
            if (progress) progress(next_to_report, true);
            ++next_to_report;
          }
        } catch (...) {
          failure = std::current_exception();
        }
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// The side files show the envelope and the theoretical spectrum of the last computed sub-fault.
void fill_details(const Model& m, const Grid& g, int ncomputed, std::int32_t iseed,
                  std::vector<PhaseRecord> phases, SourceDetails& details) {
  details.computed = ncomputed;
  details.iseed = iseed;
  details.phases = std::move(phases);
  details.bos.assign(static_cast<std::size_t>(g.nom) + 1, 0.0);
  details.boore = BooreWindow{};
  if (ncomputed > 0) {
    const int last = ncomputed - 1;
    details.boore = window_of(m, last, g.dt, g.nt, g.niter);
    if (!undefined_source(m, last))
      theory_spectrum(shape_of(m, last), g.dom, g.nom, details.bos.data());
  }
}

}  // namespace

SourceFunctions source_functions(const Model& m, const SatoEnvelope& sato, std::int32_t iseed,
                                 const SourceProgress& progress, SourceDetails* details) {
  fmtio::SilentTranscript silent;
  check_source_functions(silent, m);
  const Grid g = grid_of(m);
  const int nf = m.iflt.nf;
  // In same-phase mode only sub-fault 1 is computed; the others copy it.
  const int ncomputed = m.nboore.isame < 0 ? std::min(nf, 1) : nf;
  SourceFunctions a;
  a.allocate_sources(g.nom, nf);

  // The Sato envelope depends on no sub-fault, so one serves every sub-fault.
  const std::vector<double> sato_env = over_series(sato.sato, g.nfast);
  const std::vector<double> sato_root = over_series(sato.saton, g.nfast);
  const std::vector<std::int32_t> seeds = subfault_seeds(iseed, ncomputed, g.nom);
  std::vector<PhaseRecord> phases(ncomputed > 0 ? static_cast<std::size_t>(g.nom) + 1 : 0);
  compute_subfaults(m, g, seeds, sato_env, sato_root, progress, a, phases);

  for (int is = ncomputed; is < nf; ++is) {
    if (progress) progress(is, false);
    for (int set = 0; set < 2; ++set) {
      std::copy_n(a.rate.column(0, set), g.nfast, a.rate.column(is, set));
      std::copy_n(a.frate.column(0, set), g.nom + 1, a.frate.column(is, set));
    }
  }
  if (details) fill_details(m, g, ncomputed, iseed, std::move(phases), *details);
  return a;
}

}  // namespace duvore
