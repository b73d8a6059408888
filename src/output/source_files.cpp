#include "output/source_files.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fmtio/format.h"
#include "fmtio/list_output.h"
#include "fmtio/output_file.h"
#include "model/constants.h"
#include "model/parallel.h"
#include "model/tables.h"
#include "source/synthesis.h"

namespace duvore {

namespace {

using fmtio::list_record;

// The grid of the files.
struct Grid {
  int nom = 0, nfast = 0;
  double dt = 0, dom = 0;
};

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

// The rows of the two kinds of series files are read across sub-faults, whose columns lie a
// whole column apart (64 KB for the series at full capacity, all in the same cache set): they
// are copied a block of rows at a time, one cache line of each column, into a row-major tile.
constexpr int tile_rows = 8;

// tile[r * nf + is] = column(is)[first + r] for the rows first ... first + rows - 1.
template <typename T>
void fill_tile(const Table3<T>& table, int set, int nf, int first, int rows, std::vector<T>& tile) {
  for (int is = 0; is < nf; ++is) {
    const T* column = table.column(is, set) + first;
    for (int r = 0; r < rows; ++r)
      tile[static_cast<std::size_t>(r) * static_cast<std::size_t>(nf) +
           static_cast<std::size_t>(is)] = column[r];
  }
}

// Moment-Rate-Acc-<set>.csv: "(F8.4,300(',',E17.5))" records of time and every sub-fault's
// series.
void write_series_file(const std::filesystem::path& path, const SourceFunctions& a, const Grid& g,
                       int nf, int set) {
  fmtio::OutputFile file(path);
  write_column_header(file, "time(sec)", nf);
  const std::size_t record = 8 + static_cast<std::size_t>(nf) * 18 + 2;
  std::vector<double> tile(static_cast<std::size_t>(tile_rows) * static_cast<std::size_t>(nf));
  for (int first = 0; first < g.nfast; first += tile_rows) {
    const int rows = std::min(tile_rows, g.nfast - first);
    fill_tile(a.rate, set, nf, first, rows, tile);
    char* p = reserve(file, record * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const double* row = tile.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(nf);
      p = fmtio::put_fixed(p, static_cast<double>(first + r) * g.dt, 8, 4);
      for (int is = 0; is < nf; ++is) {
        *p++ = ',';
        p = fmtio::put_exponent(p, row[is], 17, 5);
      }
      *p++ = ',';
      *p++ = '\n';
    }
    file.written();
  }
  file.commit();
}

// Moment-Rate-AccAmp-<set>.csv: "(F8.4,300(',',E15.7))" records of frequency, the theoretical
// amplitude bos and the modulus of every sub-fault's spectrum.
void write_amplitude_file(const std::filesystem::path& path, const SourceFunctions& a,
                          const Grid& g, const std::vector<double>& bos, int nf, int set) {
  const double pi = constants::pi;
  fmtio::OutputFile file(path);
  write_column_header(file, "freq.(Hz),Theory for the last sub-fault", nf);
  const std::size_t record = 8 + 16 + static_cast<std::size_t>(nf) * 16 + 2;
  std::vector<cplx> tile(static_cast<std::size_t>(tile_rows) * static_cast<std::size_t>(nf));
  for (int first = 0; first <= g.nom; first += tile_rows) {
    const int rows = std::min(tile_rows, g.nom + 1 - first);
    fill_tile(a.frate, set, nf, first, rows, tile);
    char* p = reserve(file, record * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const int k = first + r;
      const cplx* row = tile.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(nf);
      p = fmtio::put_fixed(p, static_cast<double>(k) * g.dom / (pi + pi), 8, 4);
      *p++ = ',';
      p = fmtio::put_exponent(p, bos[static_cast<std::size_t>(k)], 15, 7);
      for (int is = 0; is < nf; ++is) {
        *p++ = ',';
        p = fmtio::put_exponent(p, modulus(row[is]), 15, 7);
      }
      *p++ = ',';
      *p++ = '\n';
    }
    file.written();
  }
  file.commit();
}

}  // namespace

std::future<void> write_source_files(RunContext& ctx, const Model& m, const SourceStage& stage) {
  Grid g;
  g.nom = m.freq.nom;
  g.nfast = 2 * g.nom;
  g.dt = m.time.dt;
  g.dom = m.freq.dom;
  const int nf = m.iflt.nf;
  const SourceDetails& details = stage.details;
  ctx.console(list_record() +
              list_record({"  Two sets of the double derivatives of the normalized"}) +
              list_record({"  moment rates are stored in"}) +
              list_record({"  Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv"}));
  // The side files are independent of one another and of what the run computes next: they are
  // formatted side by side, on a thread of their own, the four large ones first. Every
  // computed sub-fault rewrites the envelope files, so after the run they hold the last
  // computed one; writing them once for that sub-fault gives the same files.
  const std::filesystem::path folder = ctx.folder;
  const int nfiles = details.computed > 0 ? 7 : 5;
  return std::async(std::launch::async, [folder, g, nf, nfiles, &stage] {
    const SourceDetails& details = stage.details;
    std::exception_ptr failure;
    DUVORE_OMP("omp parallel for schedule(dynamic)")
    for (int file = 0; file < nfiles; ++file) {
      try {
        const int set = file % 2;
        if (file < 2)
          write_series_file(folder / series_names[set], stage.functions, g, nf, set);
        else if (file < 4)
          write_amplitude_file(folder / amplitude_names[set], stage.functions, g, details.bos, nf,
                               set);
        else if (file == 4)
          write_phase_file(folder / "Source(No.1)-phase.csv", details.phases);
        else if (file == 5)
          write_envelope_file(folder / "boore-env.csv", "boore,", details.boore.bov,
                              details.boore.bovn, g.dt);
        else
          write_envelope_file(folder / "Sato-env.csv", "sato,", stage.sato.sato, stage.sato.saton,
                              g.dt);
      } catch (...) {
        DUVORE_OMP("omp critical(source_files)")
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  });
}

SourceFunctions source(RunContext& ctx, const Model& m, double element_smj,
                       std::int32_t* iseed_after) {
  SourceStage stage = compute_source_stage(ctx, m, element_smj);
  write_source_files(ctx, m, stage).get();
  if (iseed_after) *iseed_after = stage.details.iseed;
  return std::move(stage.functions);
}

}  // namespace duvore
