#include "output/otdat.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "fmtio/format.h"
#include "fmtio/list_output.h"
#include "fmtio/output_file.h"
#include "fmtio/stop.h"
#include "model/constants.h"
#include "model/derived.h"
#include "model/parallel.h"

namespace duvore {

namespace {

// One data record "(1X,6E12.5)", formatted in place at p: a full file has 51 x 4096 of them.
constexpr std::size_t record_length = 1 + 6 * 12 + 1;

void put_record(char* p, const cplx& x, const cplx& y, const cplx& z) {
  *p++ = ' ';
  for (double v : {x.real(), x.imag(), y.real(), y.imag(), z.real(), z.imag()})
    p = fmtio::put_exponent(p, v, 12, 5);
  *p = '\n';
}

// The data records, point by point and frequency by frequency. Every record has the same
// length, so a block of them is formatted by the threads side by side, each record at its own
// place, and the block passed on to the file whole: the bytes do not depend on the threads.
void put_records(fmtio::OutputFile& file, const Model& m, const Spectra& a) {
  const int iom1 = m.freq.iom1;
  const long long per_point = m.freq.nom - iom1 + 1;
  if (per_point <= 0) return;
  const long long count = per_point * m.obs.nob;
  constexpr long long block = 16384;  // records of about 1.2 MB
  std::string& buffer = file.buffer();
  for (long long first = 0; first < count; first += block) {
    const long long n = std::min(block, count - first);
    const std::size_t start = buffer.size();
    buffer.resize(start + record_length * static_cast<std::size_t>(n));
    char* out = buffer.data() + start;
    DUVORE_OMP("omp parallel for schedule(static)")
    for (long long j = 0; j < n; ++j) {
      const auto iob = static_cast<int>((first + j) / per_point);
      const auto k = static_cast<int>((first + j) % per_point) + iom1;
      put_record(out + record_length * static_cast<std::size_t>(j), a.gx(k, iob, 0),
                 a.gy(k, iob, 0), a.gz(k, iob, 0));
    }
    file.written();
  }
}

// The last guard of the result file: a spectrum that is not finite (from input at the edge of
// the range of a double) stops the run before the file is replaced.
void check_finite_spectra(fmtio::Transcript& t, const Model& m, const Spectra& a) {
  const auto finite = [](const cplx& z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
  };
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    for (int k = m.freq.iom1; k <= m.freq.nom; ++k) {
      if (finite(a.gx(k, iob, 0)) && finite(a.gy(k, iob, 0)) && finite(a.gz(k, iob, 0))) continue;
      const double freq = k * m.freq.dom / constants::two_pi;
      fmtio::stop_with(t, {"FROM OTDAT:"},
                       {" Spectrum is not finite !!!!!! OB NUM.,Freq (Hz)=", iob + 1, freq});
    }
  }
}

}  // namespace

void check_motion_of_an_earthquake(fmtio::Transcript& t, const Model& m, const Spectra& a) {
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    const double least = least_peak_acceleration(m.freq, a, iob);
    // A spectrum that is not finite is left to the result file's own guard, which names it.
    if (std::isfinite(least) && least > beyond_any_earthquake)
      fmtio::stop_with(
          t, {"FROM OTDAT:"},
          {" Motion beyond any earthquake !!!!!! OB NUM.,PGA at least (m/s2)=", iob + 1, least});
  }
}

void otdat(RunContext& ctx, const Model& m, Spectra& a,
           const std::function<void()>& before_replacing) {
  const int nc = Capacities::mob;
  const int nob = m.obs.nob;
  const int iom1 = m.freq.iom1;
  const int nom = m.freq.nom;
  if (nob > nc) fmtio::stop(ctx, fmtio::list_record({"FROM OTDAT:NOB>NC", nob, nc}), "");
  check_finite_spectra(ctx, m, a);

  // The companion tool may expect delays as exp(-i omega T); the spectra are conjugated in
  // place, since nothing reads them afterwards.
  if (m.sign.isign == 1) {
    for (int iob = 0; iob < nob; ++iob) {
      for (int k = iom1; k <= nom; ++k) {
        a.gx(k, iob, 0) = std::conj(a.gx(k, iob, 0));
        a.gy(k, iob, 0) = std::conj(a.gy(k, iob, 0));
        a.gz(k, iob, 0) = std::conj(a.gz(k, iob, 0));
      }
    }
  }

  fmtio::OutputFile file(ctx.folder / "grfault.axyz");
  std::string& buffer = file.buffer();
  const fmtio::FormatValue record1[] = {m.freq.dom, iom1, nom};
  const fmtio::FormatValue record2[] = {nob};
  fmtio::Format("(1X,F10.6,2I10)").write(buffer, record1);
  fmtio::Format("(1X,I10,/,/,/)").write(buffer, record2);
  file.written();
  put_records(file, m, a);
  if (before_replacing) before_replacing();
  file.commit();
}

}  // namespace duvore
