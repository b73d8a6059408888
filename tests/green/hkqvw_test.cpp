#include "green/hkqvw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "fmtio/failure.h"
#include "fmtio/run_context.h"
#include "fmtio/stop.h"
#include "fmtio/transcript.h"
#include "green/ffunction.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using testing::TempFolder;

const double pi = 3.14159265358979323846;
const cplx imag_unit(0, 1);
using Vec3 = std::array<double, 3>;

// One sub-fault and one observation point with nothing symmetric about them; tests add
// sub-faults and points and change single values.
Model small_model() {
  Model m;
  m.strc = {2.7, 6000, 0, 0, 3464, 0, 0};
  m.freq.dom = pi;  // frequency index io is io / 2 Hz
  m.freq.iom1 = 1;
  m.freq.nom = 3;
  m.iflt.nf = 1;
  m.iflt.nl = 1;
  m.iflt.nw = 1;
  m.iflt.ncf = 0;
  m.iflt.nff = 0;
  m.iflt.nd = 1;
  m.flt.strike = 0.3;
  m.flt.dip = 0.9;
  m.flt.sublength = 2000;
  m.flt.subwidth = 1500;
  m.flt.tlc = 0.2;
  m.flt.resize(1);
  m.flt.rake[0] = 0.4;
  m.flt.slip[0] = 1.2;
  m.flt.xs[0] = 1000;
  m.flt.ys[0] = -500;
  m.flt.zs[0] = 6000;
  m.flt.tdelay[0] = 1.5;
  m.obs.nob = 1;
  m.obs.resize(1);
  m.obs.xob[0] = 9000;
  m.obs.yob[0] = 4000;
  m.obs.zob[0] = 0;
  m.radiation.ftr1 = 100;
  m.radiation.ftr2 = 200;
  return m;
}

void add_subfault(Model& m) {
  const int is = m.iflt.nf++;
  for (auto* table : {&m.flt.rake, &m.flt.slip, &m.flt.fmaxpow, &m.flt.xs, &m.flt.ys, &m.flt.tdelay,
                      &m.flt.zs, &m.flt.fc, &m.flt.fmax})
    table->push_back((*table)[is - 1]);
}

void add_point(Model& m, double x, double y, double z) {
  ++m.obs.nob;
  m.obs.xob.push_back(x);
  m.obs.yob.push_back(y);
  m.obs.zob.push_back(z);
}

// Source spectra that differ at every index, sub-fault and set, so that a wrong index shows.
Arrays arrays_for(const Model& m) {
  Arrays a;
  a.allocate(m.freq.nom, m.iflt.nf, m.obs.nob);
  for (int set = 0; set < 2; ++set)
    for (int is = 0; is < m.iflt.nf; ++is)
      for (int k = 0; k <= m.freq.nom; ++k)
        a.frate(k, is, set) = cplx(1 + k + 0.1 * is, 0.5 - 0.3 * k + set);
  return a;
}

struct Synthesis {
  Arrays a;
  std::string out, listing;
};

Synthesis synthesise(const Model& m, const std::function<void(Arrays&)>& prepare = {}) {
  TempFolder folder;
  Synthesis run{arrays_for(m), {}, {}};
  if (prepare) prepare(run.a);
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    hkqvw(ctx, m, run.a, run.a);
  }
  run.out = out.str();
  run.listing = read_file(folder.path() / "fort.10");
  return run;
}

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One sub-fault, far-field S only, elastic, ND = 1, theoretical radiation. With the shear
// wave of a unit-impulse double couple (Aki & Richards 2002, eq. 4.32)
//   u = T (-i w) exp(i w r / vs) / (4 pi rho vs^3 r),
//   T = (gamma.n) e + (gamma.e) n - 2 (gamma.e)(gamma.n) gamma, gamma from source to receiver,
// the moment rho vs^2 slip L W, one time integration i / w and the delay exp(i w tdelay), a
// sub-fault adds T slip L W exp(i w (r / vs + tdelay)) / (4 pi vs r) times its source spectrum:
// set 1 in x, set 2 in y, their mean in z; no density left.
TEST(Hkqvw, SingleSubfaultFarFieldShearWave) {
  Model m = small_model();
  m.iflt.ncf = 2;
  add_point(m, -3000, 7000, 500);
  const Synthesis run = synthesise(m);

  const Vec3 s = {std::cos(m.flt.strike), std::sin(m.flt.strike), 0};
  const Vec3 d = {std::sin(m.flt.strike) * std::cos(m.flt.dip),
                  -std::cos(m.flt.strike) * std::cos(m.flt.dip), -std::sin(m.flt.dip)};
  const Vec3 n = {s[1] * d[2] - s[2] * d[1], s[2] * d[0] - s[0] * d[2], s[0] * d[1] - s[1] * d[0]};
  Vec3 e;
  for (int k = 0; k < 3; ++k)
    e[k] = std::cos(m.flt.rake[0]) * s[k] + std::sin(m.flt.rake[0]) * d[k];

  for (int iob = 0; iob < m.obs.nob; ++iob) {
    const Vec3 offset = {m.obs.xob[iob] - m.flt.xs[0], m.obs.yob[iob] - m.flt.ys[0],
                         m.obs.zob[iob] - m.flt.zs[0]};
    const double r = std::sqrt(dot(offset, offset));
    const Vec3 g = {offset[0] / r, offset[1] / r, offset[2] / r};
    Vec3 t;
    for (int k = 0; k < 3; ++k)
      t[k] = dot(g, n) * e[k] + dot(g, e) * n[k] - 2 * dot(g, e) * dot(g, n) * g[k];
    for (int io = 1; io <= m.freq.nom; ++io) {
      const double w = io * m.freq.dom;
      const cplx common = m.flt.slip[0] * m.flt.sublength * m.flt.subwidth *
                          std::exp(imag_unit * w * (r / m.strc.vs + m.flt.tdelay[0])) /
                          (4 * pi * m.strc.vs * r);
      const cplx f1 = run.a.frate(io, 0, 0), f2 = run.a.frate(io, 0, 1);
      const cplx expected[3] = {t[0] * common * f1, t[1] * common * f2,
                                t[2] * common * (f1 + f2) / 2.0};
      const cplx actual[3] = {run.a.gx(io, iob, 0), run.a.gy(io, iob, 0), run.a.gz(io, iob, 0)};
      for (int k = 0; k < 3; ++k)  // a few dozen roundings
        EXPECT_LT(std::abs(actual[k] - expected[k]), 1e-12 * std::abs(common * f1))
            << "point " << iob << ", io " << io << ", component " << k;
    }
  }
}

TEST(Hkqvw, ZeroSlipSubfaultContributesExactlyNothing) {
  const Model one = small_model();
  Model two = one;
  add_subfault(two);
  // Everything about the second sub-fault would poison the sums if it were computed: it sits at
  // the observation point, and its delay and source spectra are not numbers.
  two.flt.slip[1] = 0;
  two.flt.xs[1] = two.obs.xob[0];
  two.flt.ys[1] = two.obs.yob[0];
  two.flt.zs[1] = two.obs.zob[0];
  two.flt.tdelay[1] = std::nan("");
  const Synthesis a = synthesise(one);
  const Synthesis b = synthesise(two, [](Arrays& arrays) {
    for (int k = 0; k <= 3; ++k) arrays.frate(k, 1, 0) = arrays.frate(k, 1, 1) = std::nan("");
  });
  for (int io = 1; io <= one.freq.nom; ++io) {
    EXPECT_EQ(b.a.gx(io, 0, 0), a.a.gx(io, 0, 0));
    EXPECT_EQ(b.a.gy(io, 0, 0), a.a.gy(io, 0, 0));
    EXPECT_EQ(b.a.gz(io, 0, 0), a.a.gz(io, 0, 0));
  }
}

// A delay of T seconds is the factor exp(+i w T), whatever the F-function does.
TEST(Hkqvw, DelayedCopyOfASubfaultDiffersByThePhaseFactor) {
  Model early = small_model();
  early.iflt.nd = 4;
  Model late = early;
  const double shift = 0.37;
  late.flt.tdelay[0] += shift;
  const Synthesis a = synthesise(early), b = synthesise(late);
  for (int io = 1; io <= early.freq.nom; ++io) {
    const cplx factor = std::exp(imag_unit * (io * early.freq.dom) * shift);
    // The two runs round differently only in exp(i w tdelay): a few ulps.
    EXPECT_LT(std::abs(b.a.gx(io, 0, 0) - factor * a.a.gx(io, 0, 0)),
              1e-14 * std::abs(a.a.gx(io, 0, 0)));
    EXPECT_LT(std::abs(b.a.gz(io, 0, 0) - factor * a.a.gz(io, 0, 0)),
              1e-14 * std::abs(a.a.gz(io, 0, 0)));
  }
}

TEST(Hkqvw, OneSmallEventMakesTheFFunctionOneInBothForms) {
  const Synthesis reference = synthesise(small_model());
  for (int nff : {0, 1}) {
    for (double tlc : {0.0, 0.2, 3.0}) {
      Model m = small_model();
      m.iflt.nff = nff;
      m.flt.tlc = tlc;
      const Synthesis run = synthesise(m);
      for (int io = 1; io <= m.freq.nom; ++io) {
        EXPECT_EQ(run.a.gx(io, 0, 0), reference.a.gx(io, 0, 0)) << nff << " " << tlc;
        EXPECT_EQ(run.a.gz(io, 0, 0), reference.a.gz(io, 0, 0)) << nff << " " << tlc;
      }
    }
  }
}

TEST(Hkqvw, ResultsDoNotDependOnTheDensity) {
  Model m = small_model();
  m.strc.qp = 50;
  m.strc.qs = 30;
  const Synthesis a = synthesise(m);
  m.strc.dens *= 2;
  const Synthesis b = synthesise(m);
  for (int io = 1; io <= m.freq.nom; ++io) {
    // The rigidity multiplies and divides: only rounding differs.
    EXPECT_LT(std::abs(b.a.gx(io, 0, 0) - a.a.gx(io, 0, 0)), 1e-14 * std::abs(a.a.gx(io, 0, 0)));
    EXPECT_LT(std::abs(b.a.gy(io, 0, 0) - a.a.gy(io, 0, 0)), 1e-14 * std::abs(a.a.gy(io, 0, 0)));
    EXPECT_LT(std::abs(b.a.gz(io, 0, 0) - a.a.gz(io, 0, 0)), 1e-14 * std::abs(a.a.gz(io, 0, 0)));
  }
}

TEST(Hkqvw, ProgressLinePerFrequencyAndListingHeader) {
  const Synthesis run = synthesise(small_model());
  // dom = pi: io / 2 Hz; io / nom of 100 %.
  EXPECT_EQ(run.out,
            "   Freq (%) =  0.500 ( 33.3 %),\n"
            "   Freq (%) =  1.000 ( 66.7 %),\n"
            "   Freq (%) =  1.500 (100.0 %),\n");
  // sqrt(4/15) = 0.5163977795, sqrt(2/5) = 0.6324555320 to nine digits.
  EXPECT_EQ(run.listing,
            "\n\n Radiation Coefficients\n"
            " Homogeneous Coefficients for P and S waves =  0.516397779  0.632455532\n");
}

// The progress lines go through the transcript as progress records (which the program's
// console shows at once), never around it, with the same bytes.
TEST(Hkqvw, ProgressLinesGoThroughTheTranscript) {
  struct Recording final : fmtio::Transcript {
    std::string console_text, progress_text, listing_text;
    void console(std::string_view records) override { console_text += records; }
    void progress(std::string_view records) override { progress_text += records; }
    void listing(std::string_view records) override { listing_text += records; }
  } recording;
  const Model m = small_model();
  Arrays a = arrays_for(m);
  hkqvw(recording, m, a, a);
  const Synthesis run = synthesise(m);
  EXPECT_EQ(recording.progress_text, run.out);
  EXPECT_EQ(recording.console_text, "");
  EXPECT_EQ(recording.listing_text, run.listing);
}

// The sums start from zero whatever the arrays held; zero frequency is not a result.
TEST(Hkqvw, ClearsOnlyTheResultRange) {
  const Synthesis clean = synthesise(small_model());
  const Synthesis run = synthesise(small_model(), [](Arrays& a) {
    for (int k = 0; k <= 3; ++k) a.gx(k, 0, 0) = a.gy(k, 0, 0) = a.gz(k, 0, 0) = cplx(7, 7);
  });
  EXPECT_EQ(run.a.gx(0, 0, 0), cplx(7, 7));
  for (int io = 1; io <= 3; ++io) {
    EXPECT_EQ(run.a.gx(io, 0, 0), clean.a.gx(io, 0, 0));
    EXPECT_EQ(run.a.gy(io, 0, 0), clean.a.gy(io, 0, 0));
    EXPECT_EQ(run.a.gz(io, 0, 0), clean.a.gz(io, 0, 0));
  }
}

struct CapacityCase {
  int nob, nf;
  const char* listing;
};

class HkqvwCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(HkqvwCapacity, StopsWithTheListingMessageBeforeTouchingTheResults) {
  const CapacityCase c = GetParam();
  Model m = small_model();
  while (m.obs.nob < c.nob) add_point(m, 1, 2, 3);
  while (m.iflt.nf < c.nf) add_subfault(m);
  Arrays a = arrays_for(m);
  a.gx(1, 0, 0) = cplx(5, 6);
  TempFolder folder;
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    EXPECT_THROW(hkqvw(ctx, m, a, a), RunStop);
  }
  EXPECT_EQ(read_file(folder.path() / "fort.10"), c.listing);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(a.gx(1, 0, 0), cplx(5, 6));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HkqvwCapacity,
    ::testing::Values(CapacityCase{52, 1, "  FROM HKQVW:NOB>NC !!!!!!!!!!\n  NOB,NC= 52 51\n"},
                      CapacityCase{1, 204, "  FROM HKQVW:NF>NC !!!!!!!!!!\n  NF,NC= 204 203\n"},
                      CapacityCase{52, 204, "  FROM HKQVW:NOB>NC !!!!!!!!!!\n  NOB,NC= 52 51\n"}));

TEST(Hkqvw, FullCapacityIsAccepted) {
  Model m = small_model();
  m.freq.nom = 1;
  while (m.obs.nob < Capacities::mob) add_point(m, m.obs.nob * 100.0, 3000, 0);
  while (m.iflt.nf < Capacities::mfl) add_subfault(m);
  const Synthesis run = synthesise(m);
  EXPECT_EQ(run.out, "   Freq (%) =  0.500 (100.0 %),\n");
  EXPECT_NE(run.a.gx(1, Capacities::mob - 1, 0), cplx(0));
}

#ifdef _OPENMP
// Frequencies may run on several threads; every sum is still made in sub-fault order by one
// thread, and the progress lines come in frequency order.
TEST(Hkqvw, SameResultsAndLinesWithOneAndTwoThreads) {
  Model m = small_model();
  m.freq.nom = 40;
  m.freq.dom = 0.2;
  m.iflt.nd = 5;
  m.radiation.ftr1 = 0.5;
  m.radiation.ftr2 = 1.0;
  add_subfault(m);
  m.flt.xs[1] += 700;
  m.flt.tdelay[1] += 0.3;
  add_subfault(m);
  m.flt.zs[2] += 900;
  add_point(m, -4000, 2500, 0);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const Synthesis one = synthesise(m);
  omp_set_num_threads(2);
  const Synthesis two = synthesise(m);
  omp_set_num_threads(threads);
  EXPECT_EQ(one.out, two.out);
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    for (int io = 1; io <= m.freq.nom; ++io) {
      EXPECT_EQ(one.a.gx(io, iob, 0), two.a.gx(io, iob, 0));
      EXPECT_EQ(one.a.gy(io, iob, 0), two.a.gy(io, iob, 0));
      EXPECT_EQ(one.a.gz(io, iob, 0), two.a.gz(io, iob, 0));
    }
  }
}
#endif

// The F-function against the spectra of the event distributions it stands for, written
// independently: the first event at 0 and ND - 1 events spread after it
//   boxcar:      (1 / 2tlc) integral over 0 < t < 2tlc of exp(i w t) = (exp(2 i w tlc) - 1) / (2 i
//   w tlc) exponential: integral over t > 0 of exp(-t / tlc) / tlc exp(i w t) = 1 / (1 - i w tlc).
TEST(FFunction, SpectraOfTheSmallEventDistributions) {
  for (double nd : {1.0, 2.0, 10.0}) {
    for (double omtd : {1e-3, 0.7, 3.0, 40.0}) {
      const cplx boxcar =
          1.0 + (nd - 1) * (std::exp(2.0 * imag_unit * omtd) - 1.0) / (2.0 * imag_unit * omtd);
      const cplx exponential = 1.0 + (nd - 1) * (1.0 / (1.0 - imag_unit * omtd));
      // Different but equivalent forms: a few ulps of nd.
      EXPECT_LT(std::abs(ffunction(0, nd, omtd, boxcar_sinc(omtd)) - boxcar), 1e-13 * nd);
      EXPECT_LT(std::abs(ffunction(1, nd, omtd, boxcar_sinc(omtd)) - exponential), 1e-13 * nd);
    }
  }
}

TEST(FFunction, AllEventsAtOnceWhenTheTimeConstantIsZero) {
  EXPECT_EQ(boxcar_sinc(0), 1.0);
  for (int nff : {0, 1, 2}) EXPECT_EQ(ffunction(nff, 6, 0, boxcar_sinc(0)), cplx(6));
}

}  // namespace
}  // namespace duvore
