// The synthesis as it runs (hkqvw with its tabulated weights and polynomial exponentials)
// against the straightforward form (reference_sums: full_space_green for every frequency,
// point and sub-fault), over every choice that changes the arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "fmtio/run_context.h"
#include "green/hkqvw.h"
#include "green/synthesize.h"
#include "support/run_folder.h"

namespace duvore {
namespace {

// Four sub-faults of different slip, rake, delay and depth (one without slip, whose geometry
// would poison the sums), and four points: an ordinary one, one on the vertical through a
// sub-fault (no azimuth), one close to the fault (near field dominant at low frequency) and one
// far away. Frequency index io is io * 0.25 Hz, so ftr1 = 2 Hz falls on index 8, the middle
// branch of the blend runs to ftr2 = 5 Hz and the homogeneous branch above it.
Model agreement_model() {
  Model m;
  m.strc = {2.7, 6000, 0, 0, 3464, 0, 0};
  m.freq.dom = 2 * 3.14159265358979323846 * 0.25;
  m.freq.iom1 = 1;
  m.freq.nom = 40;
  m.iflt.nf = 4;
  m.iflt.nl = 2;
  m.iflt.nw = 2;
  m.iflt.nd = 5;
  m.flt.strike = 0.5;
  m.flt.dip = 1.1;
  m.flt.sublength = 2000;
  m.flt.subwidth = 1500;
  m.flt.tlc = 0.3;
  m.flt.resize(4);
  const double rake[] = {0.4, -1.3, 2.9, 0.4}, slip[] = {1.2, 0.7, 2.1, 0};
  const double xs[] = {1000, 2800, 1500, 9000}, ys[] = {-500, 400, 1200, 4000};
  const double zs[] = {6000, 5200, 4100, 0}, tdelay[] = {1.5, 2.1, 0.9, std::nan("")};
  for (int is = 0; is < 4; ++is) {
    m.flt.rake[is] = rake[is];
    m.flt.slip[is] = slip[is];
    m.flt.xs[is] = xs[is];
    m.flt.ys[is] = ys[is];
    m.flt.zs[is] = zs[is];
    m.flt.tdelay[is] = tdelay[is];
  }
  m.obs.nob = 4;
  m.obs.resize(4);
  const double xob[] = {9000, 2800, 1700, -60000}, yob[] = {4000, 400, 900, 85000};
  const double zob[] = {0, 0, 3500, 0};
  for (int iob = 0; iob < 4; ++iob) {
    m.obs.xob[iob] = xob[iob];
    m.obs.yob[iob] = yob[iob];
    m.obs.zob[iob] = zob[iob];
  }
  m.radiation.ftr1 = 2;
  m.radiation.ftr2 = 5;
  return m;
}

// Source spectra that differ at every index, sub-fault and set; NaN for the sub-fault without
// slip, which must never be read.
Arrays arrays_for(const Model& m) {
  Arrays a;
  a.allocate(m.freq.nom, m.iflt.nf, m.obs.nob);
  for (int set = 0; set < 2; ++set)
    for (int is = 0; is < m.iflt.nf; ++is)
      for (int k = 0; k <= m.freq.nom; ++k)
        a.frate(k, is, set) = m.flt.slip[is] == 0
                                  ? cplx(std::nan(""), std::nan(""))
                                  : cplx(1 + 0.1 * k + 0.2 * is, 0.5 - 0.03 * k * k + set);
  return a;
}

Arrays fast_sums(const Model& m) {
  testing::TempFolder folder;
  Arrays a = arrays_for(m);
  std::istringstream in;
  std::ostringstream out, err;
  RunContext ctx(Console{in, out, err}, folder.path());
  hkqvw(ctx, m, a, a);
  return a;
}

struct Medium {
  const char* name;
  double qp, fp, qs, fs;
};

// The agreement model in the medium with the Green's function choice ncf.
Model agreement_model(const Medium& medium, int ncf) {
  Model m = agreement_model();
  m.strc.qp = medium.qp;
  m.strc.fp = medium.fp;
  m.strc.qs = medium.qs;
  m.strc.fs = medium.fs;
  m.iflt.ncf = ncf;
  return m;
}

// Every spectrum of the fast synthesis within 1e-10 of the largest magnitude of the same
// spectrum (point and component) in the straightforward form. The two forms differ only in
// rounding (an ulp or a few per operation, 1e-15 relative) and in where it is amplified: the
// near-field brackets cancel up to 9/(w r/c)^3 times the result, about 1e4 at the closest point
// and lowest frequency here, and the sum over sub-faults cancels little. 1e-10 leaves a wide
// margin over that and is far below the 5 digits the result file prints; a wrong weight, sign,
// branch or index is off by far more.
TEST(FastSum, AgreesWithTheStraightforwardFormForEveryChoice) {
  const Medium media[] = {{"elastic", 0, 0, 0, 0},
                          {"Q rising with frequency", 100, 0.7, 50, 0.5},
                          {"Q falling with frequency", 80, -0.3, 60, -0.5}};
  for (const Medium& medium : media) {
    for (int ncf = 0; ncf <= 3; ++ncf) {
      for (int nff = 0; nff <= 1; ++nff) {
        Model m = agreement_model(medium, ncf);
        m.iflt.nff = nff;
        Arrays reference = arrays_for(m);
        reference_sums(m, reference, observation_points(m), reference);
        const Arrays fast = fast_sums(m);
        for (int iob = 0; iob < m.obs.nob; ++iob) {
          for (int k = 0; k < 3; ++k) {
            const Table3<cplx>& ref = k == 0 ? reference.gx : k == 1 ? reference.gy : reference.gz;
            const Table3<cplx>& got = k == 0 ? fast.gx : k == 1 ? fast.gy : fast.gz;
            double largest = 0;
            for (int io = 1; io <= m.freq.nom; ++io)
              largest = std::max(largest, std::abs(ref(io, iob, 0)));
            // NCF 3 has no S and so no homogeneous z above ftr2, but every spectrum has values
            // below it.
            ASSERT_GT(largest, 0) << medium.name << " ncf " << ncf << " point " << iob;
            for (int io = 1; io <= m.freq.nom; ++io) {
              const double error = std::abs(got(io, iob, 0) - ref(io, iob, 0));
              ASSERT_LE(error, 1e-10 * largest)  // also fails for NaN
                  << medium.name << ", ncf " << ncf << ", nff " << nff << ", point " << iob
                  << ", component " << k << ", io " << io << ": " << got(io, iob, 0) << " vs "
                  << ref(io, iob, 0);
            }
          }
        }
      }
    }
  }
}

// Where an exponent leaves the range of the polynomial exponentials, the library functions
// take over for that point. Here Qs = 0.5 makes Re(i w / vsc) = -w / (2 vs), so the S exponent
// at the far point (100 km) reaches -900 at 10 Hz, beyond exp_limit = 700.
TEST(FastSum, AgreesBeyondTheRangeOfThePolynomials) {
  Model m = agreement_model();
  m.strc.qp = 1;
  m.strc.qs = 0.5;
  Arrays reference = arrays_for(m);
  reference_sums(m, reference, observation_points(m), reference);
  const Arrays fast = fast_sums(m);
  for (int iob = 0; iob < m.obs.nob; ++iob) {
    double largest = 0;
    for (int io = 1; io <= m.freq.nom; ++io)
      largest = std::max(largest, std::abs(reference.gx(io, iob, 0)));
    for (int io = 1; io <= m.freq.nom; ++io)
      EXPECT_LE(std::abs(fast.gx(io, iob, 0) - reference.gx(io, iob, 0)), 1e-10 * largest)
          << "point " << iob << ", io " << io;
  }
}

// The bits of both parts.
std::array<std::uint64_t, 2> bits(const cplx& z) {
  return {std::bit_cast<std::uint64_t>(z.real()), std::bit_cast<std::uint64_t>(z.imag())};
}

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The kernel of the sums is built for the baseline instruction set, for AVX2 and for AVX-512;
// the widest the processor runs is used, at most the one DUVORE_ISA names. All perform the
// same operations on every pair, so every spectrum must agree to the bit with the baseline:
// for every NCF, in every branch of the radiation blend, with Q, and beyond the range of the
// polynomial exponentials (Qs = 0.5).
TEST(FastSum, EveryBuildOfTheKernelGivesTheBitsOfTheBaseline) {
  struct Build {
    const char* limit;  // DUVORE_ISA
    bool runs;
  };
#if defined(__x86_64__)
  const Build builds[] = {{"avx2", __builtin_cpu_supports("avx2") != 0},
                          {"avx512", __builtin_cpu_supports("avx512f") != 0}};
#else
  const Build builds[] = {{"widest", false}};
#endif
  const Medium media[] = {{"elastic", 0, 0, 0, 0},
                          {"Q rising with frequency", 100, 0.7, 50, 0.5},
                          {"beyond the polynomial range", 1, 0, 0.5, 0}};
  int compared = 0;
  for (const Build& build : builds) {
    if (!build.runs) {
      std::printf("note: the %s build does not run here and is not compared\n", build.limit);
      continue;
    }
    ++compared;
    for (const Medium& medium : media) {
      for (int ncf = 0; ncf <= 3; ++ncf) {
        const Model m = agreement_model(medium, ncf);
        const Arrays baseline = [&] {
          const ScopedEnv isa("DUVORE_ISA", "baseline");
          return fast_sums(m);
        }();
        const Arrays wider = [&] {
          const ScopedEnv isa("DUVORE_ISA", build.limit);
          return fast_sums(m);
        }();
        for (int iob = 0; iob < m.obs.nob; ++iob) {
          for (int io = 1; io <= m.freq.nom; ++io) {
            const cplx want[3] = {baseline.gx(io, iob, 0), baseline.gy(io, iob, 0),
                                  baseline.gz(io, iob, 0)};
            const cplx got[3] = {wider.gx(io, iob, 0), wider.gy(io, iob, 0), wider.gz(io, iob, 0)};
            for (int k = 0; k < 3; ++k) {
              ASSERT_EQ(bits(got[k]), bits(want[k]))
                  << build.limit << ", " << medium.name << ", ncf " << ncf << ", point " << iob
                  << ", io " << io << ", component " << k << ": " << got[k] << " vs " << want[k];
            }
          }
        }
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "no build wider than the baseline runs here";
}

}  // namespace
}  // namespace duvore
