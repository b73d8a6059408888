#include "input/fault_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "model/derived.h"
#include "random/ran0.h"
#include "support/run_folder.h"

namespace duvore {
namespace {

using testing::TempFolder;

const double pi = 4 * std::atan(1.0);

// A fault of nl x nw sub-faults with every per-sub-fault table sized and the listing in a
// temporary folder.
struct FaultFixture {
  FaultFixture(int nl, int nw) {
    m.iflt.nl = nl;
    m.iflt.nw = nw;
    m.iflt.nf = nl * nw;
    m.iflt.nd = 1;
    m.strc.dens = 2.5;
    m.strc.vs = 2000;
    m.flt.vr = 2500;
    m.flt.resize(m.iflt.nf);
    in.sdrop.assign(m.iflt.nf, 0.0);
    for (int k = 0; k < m.iflt.nf; ++k) {
      m.flt.slip[k] = 1;
      m.flt.fc[k] = 1;
      m.flt.fmax[k] = 10;
    }
    in.fdsum = m.iflt.nf;
  }
  // The stage as the program runs it; the fixture keeps the rupture-time stream where the
  // stage leaves it.
  void build() {
    RunContext ctx(Console{console_in, out, out}, folder.path());
    size_subfaults(m, in);
    const FaultModel built = build_fault_model(m, in);
    write_fault_model(ctx, m, in, built.summary);
    in.idumdtime = built.idumdtime;
    summary = built.summary;
  }
  TempFolder folder;
  std::istringstream console_in;
  std::ostringstream out;
  Model m;
  FaultInput in;
  FaultSummary summary;
};

TEST(FaultModel, CentresOfATiltedFault) {
  // L = 4000, W = 2000 in 2 x 2, strike 90, dip 45, origin (0, 0, 5000): the width runs
  // up-dip towards -X, so the second row is shallower and farther along X.
  FaultFixture f(2, 2);
  f.in.slength = 4000;
  f.in.dwidth = 2000;
  f.in.zflt = 5000;
  f.m.flt.strike = pi / 2;
  f.m.flt.dip = pi / 4;
  f.build();
  const double expected[4][3] = {{353.553, 1000.000, 4646.447},
                                 {353.553, 3000.000, 4646.447},
                                 {1060.660, 1000.000, 3939.340},
                                 {1060.660, 3000.000, 3939.340}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(f.m.flt.xs[k], expected[k][0], 5e-4) << k;  // the values are given to 3 decimals
    EXPECT_NEAR(f.m.flt.ys[k], expected[k][1], 5e-4) << k;
    EXPECT_NEAR(f.m.flt.zs[k], expected[k][2], 5e-4) << k;
  }
}

TEST(FaultModel, MagnitudesAndCornerFrequency) {
  EXPECT_NEAR(moment_magnitude(1e25), 5.9333, 5e-5);
  EXPECT_NEAR(jma_magnitude(1e25), 6.2222, 5e-5);
  EXPECT_NEAR(corner_frequency(30, 1e23, 3500), 1.1481, 5e-5);
}

TEST(FaultModel, StressDropReplacesTheCornerFrequencyAndZeroKeepsIt) {
  FaultFixture f(2, 1);
  f.in.slength = 20000;
  f.in.dwidth = 10000;
  f.in.sdrop = {30, 0};
  f.m.flt.fc = {7, 7};
  f.build();
  // Average element moment: 2.5 * 2000^2 * 1 * 20000 * 10000 * 1e10 / 2 = 1e25 dyne-cm.
  EXPECT_NEAR(f.m.flt.fc[0], 4.9e6 * 2 * std::cbrt(30 / 1e25), 1e-12);
  EXPECT_EQ(f.m.flt.fc[1], 7);
}

TEST(FaultModel, HypocentralSubfaultKeepsItsTimeAndDrawsNothing) {
  // Two sub-faults at equal distance from a hypocentre midway between them: the lower number
  // is the hypocentral one, and the one draw of the stream goes to sub-fault 2.
  FaultFixture f(2, 1);
  f.in.slength = 2000;
  f.in.dwidth = 1000;
  f.in.zflt = 5000;
  f.in.dtime = 0.4;
  f.in.delay = 1;
  f.in.idumdtime = 1;
  f.m.hypo = {1000, -500, 5000};
  f.build();
  const double travel = 500 / 2500.0;
  EXPECT_DOUBLE_EQ(f.m.flt.tdelay[0], travel + 1);
  std::int32_t seed = 1;
  const double r = ran0(seed);
  EXPECT_DOUBLE_EQ(f.m.flt.tdelay[1], travel + 1 + (r - 0.5) * 0.4);
  EXPECT_EQ(f.in.idumdtime, seed);
}

TEST(FaultModel, SingleSubfaultDrawsNoNumber) {
  FaultFixture f(1, 1);
  f.in.slength = 1000;
  f.in.dwidth = 1000;
  f.in.dtime = 5;
  f.in.idumdtime = 17;
  f.m.hypo = {0, 0, 0};
  f.build();
  EXPECT_EQ(f.in.idumdtime, 17);
  EXPECT_DOUBLE_EQ(f.m.flt.tdelay[0], std::sqrt(500.0 * 500 + 500 * 500) / 2500);
}

TEST(FaultModel, RowsAboveTheSurfaceAreWarnedOncePerRow) {
  // Vertical fault 3 km wide from 2 km depth: row 3 (z = -0.5 km) is above the surface.
  FaultFixture f(2, 3);
  f.in.slength = 2000;
  f.in.dwidth = 3000;
  f.in.zflt = 2000;
  f.m.flt.dip = pi / 2;
  f.build();
  EXPECT_EQ(f.out.str(),
            "\n"
            "   Average Slip (cm)     =  100.\n"
            "   Seismic Moment(dyne-cm)=  6.E+23\n"
            // log10(6e23) = 23.778151250383644
            "   Mw (by Hanks and Kanamori,1979) =  5.1187675\n"
            "   Mj (by M.Takemura, 1990)        =  5.17790705\n"
            "\n"
            " Fault Depth is less than 0!: Dip Number= 3\n");
}

// The listing's sub-fault section once left the last element event's magnitudes in the record of
// the whole fault's, where the Sato envelope read them; they are now returned on their own.
TEST(FaultModel, LastSubfaultElementMagnitudesAreReturnedAndTheWholeFaultsKept) {
  FaultFixture f(2, 1);
  f.in.slength = 2000;
  f.in.dwidth = 1000;
  f.m.iflt.nd = 10;
  f.m.flt.slip = {1, 2};
  f.in.fdsum = 3;
  f.build();
  // Element moment of sub-fault 2: 1e7 * (2 / 10) * 1000 * 1000 * 1e10.
  EXPECT_DOUBLE_EQ(f.summary.element_smj, jma_magnitude(1e7 * 0.2 * 1000 * 1000 * 1e10));
  EXPECT_DOUBLE_EQ(f.summary.element_smw, moment_magnitude(1e7 * 0.2 * 1000 * 1000 * 1e10));
  // The whole fault: average slip 1.5 m over 2000 m x 1000 m.
  EXPECT_DOUBLE_EQ(f.m.smjmw.smj, jma_magnitude(1e7 * 1.5 * 2000 * 1000 * 1e10));
  EXPECT_DOUBLE_EQ(f.m.smjmw.smw, moment_magnitude(1e7 * 1.5 * 2000 * 1000 * 1e10));
}

}  // namespace
}  // namespace duvore
