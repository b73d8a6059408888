// The moment-rate stage as a whole: its stops, its console and listing lines, the order and
// count of its draws, same-phase mode, thread independence and its side files. Expected texts
// are written from the list-directed rules and the format strings of the side files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "fmtio/run_context.h"
#include "fmtio/stop.h"
#include "output/source_files.h"
#include "random/ran0.h"
#include "source/envelope.h"
#include "source/fft.h"
#include "source/source.h"
#include "source/synthesis.h"
#include "support/temp_folder.h"

namespace duvore {
namespace {

using testing::read_file;
using Folder = testing::TempFolder;

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// 16 samples of 0.05 s and nom = 8: bin k at k / 0.8 = 1.25 k Hz.
Model small_model(int nf) {
  Model m;
  m.ntime.nt = 16;
  m.time = {0.05, 0.1};
  m.freq = {8.0 * std::atan(1.0) / (16 * 0.05), 1, 8};
  m.iflt.nf = nf;
  m.iflt.nl = nf;
  m.iflt.nw = 1;
  m.iflt.nef = 1;
  m.flt.resize(nf);
  for (int j = 0; j < nf; ++j) {
    const auto i = static_cast<std::size_t>(j);
    m.flt.fc[i] = 1.0 + 0.5 * j;
    m.flt.fmax[i] = 5.0;
    m.flt.fmaxpow[i] = 2.0;
    m.flt.slip[i] = 1.0;
  }
  m.smjmw = {5.0, 5.0, 5.5, 10000.0};
  m.obs.resize(1);
  m.obs.nob = 1;
  m.obs.zob[0] = 13000.0;
  m.nboore = {2, 7, 0};
  m.radiation.fphase = 5.0;  // bin 2 (2.5 Hz) at fphase / 2
  return m;
}

struct StageRun {
  std::string out, listing;
  Arrays a;
};

StageRun run_source(const Folder& folder, Model& m) {
  StageRun r;
  r.a.allocate(m.freq.nom, m.iflt.nf, m.obs.nob);
  std::istringstream in;
  std::ostringstream out, err;
  {
    RunContext ctx(Console{in, out, err}, folder.path());
    static_cast<SourceFunctions&>(r.a) = source(ctx, m, m.smjmw.smj, &m.nboore.iseed);
  }
  r.out = out.str();
  r.listing = read_file(folder.path() / "fort.10");
  EXPECT_EQ(err.str(), "");
  return r;
}

// n doubles of two tables, bit for bit.
bool same_doubles(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

bool same_bits(const Arrays& x, const Arrays& y, int nom, int nf) {
  for (int set = 0; set < 2; ++set)
    for (int is = 0; is < nf; ++is)
      if (!same_doubles(x.rate.column(is, set), y.rate.column(is, set), 2 * nom) ||
          !same_doubles(reinterpret_cast<const double*>(x.frate.column(is, set)),
                        reinterpret_cast<const double*>(y.frate.column(is, set)), 2 * (nom + 1)))
        return false;
  return true;
}

const char* const side_files[] = {"boore-env.csv",           "Sato-env.csv",
                                  "Source(No.1)-phase.csv",  "Moment-Rate-Acc-1.csv",
                                  "Moment-Rate-Acc-2.csv",   "Moment-Rate-AccAmp-1.csv",
                                  "Moment-Rate-AccAmp-2.csv"};

struct StopCase {
  int nob, nf;
  const char* message;
};

TEST(SourceStops, CapacityMessagesGoToListingThenConsole) {
  const StopCase cases[] = {{52, 3, "  NC < NOB !!!!!!!!!!!!!\n"},
                            {51, 204, "  NC < NF !!!!!!!!!!!!!\n"},
                            {52, 204, "  NC < NOB !!!!!!!!!!!!!\n"}};
  for (const StopCase& c : cases) {
    Folder folder;
    Model m = small_model(3);
    m.obs.nob = c.nob;
    m.iflt.nf = c.nf;
    Arrays a;
    std::istringstream in;
    std::ostringstream out, err;
    {
      RunContext ctx(Console{in, out, err}, folder.path());
      EXPECT_THROW(source(ctx, m, m.smjmw.smj), RunStop);
    }
    const std::string expected = std::string(" from Source:\n") + c.message;
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(read_file(folder.path() / "fort.10"), expected);
    for (const char* name : side_files) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  }
}

TEST(SourceStage, LimitsThemselvesRun) {
  // 51 observation points and 203 sub-faults are within the limits.
  Folder folder;
  Model m = small_model(203);
  m.obs.resize(51);
  m.obs.nob = 51;
  EXPECT_NO_THROW(run_source(folder, m));
}

TEST(SourceStage, ConsoleAndListingLinesOfEverySubFault) {
  Folder folder;
  Model m = small_model(2);
  const StageRun r = run_source(folder, m);
  const std::string subfault_lines =
      "\n"
      " Boore Envelope Function is stored in boore-env.csv\n"
      " Sato Envelope Function is stored in Sato-env.csv\n";
  EXPECT_EQ(r.out,
            "   Now calculating moment-rates for all the sub-faults!\n"
            "  Fault No. = 1\n" +
                subfault_lines + "  Fault No. = 2\n" + subfault_lines +
                "\n"
                "   Two sets of the double derivatives of the normalized\n"
                "   moment rates are stored in\n"
                "   Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv\n");
  // Per computed sub-fault: an empty line, then the Sato times. With several sub-faults the
  // representative values apply: M = 5.5 at 10000 m.
  const std::vector<std::string> listing = lines_of(r.listing);
  ASSERT_EQ(listing.size(), 6u);
  const SatoEnvelope e = sato_envelope(5.5, 10.0, 0.05, 16, 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(listing[3 * static_cast<std::size_t>(j)], "");
    const std::string xxdis = " XXdis(km),tbta,tctb,tdtc  10.  ";
    ASSERT_EQ(listing[3 * static_cast<std::size_t>(j) + 1].substr(0, xxdis.size()), xxdis);
    std::istringstream values(listing[3 * static_cast<std::size_t>(j) + 1].substr(xxdis.size()));
    double tbta, tctb, tdtc;
    values >> tbta >> tctb >> tdtc;
    // Nine significant digits in the listing.
    EXPECT_NEAR(tbta, e.tbta, 1e-8 * e.tbta);
    EXPECT_NEAR(tctb, e.tctb, 1e-8 * e.tctb);
    EXPECT_NEAR(tdtc, e.tdtc, 1e-8 * e.tdtc);
    const std::string times = " ttb,ttc,ttd  ";
    ASSERT_EQ(listing[3 * static_cast<std::size_t>(j) + 2].substr(0, times.size()), times);
    std::istringstream t(listing[3 * static_cast<std::size_t>(j) + 2].substr(times.size()));
    double ttb, ttc, ttd;
    t >> ttb >> ttc >> ttd;
    EXPECT_NEAR(ttb, e.ttb, 1e-8 * e.ttb);
    EXPECT_NEAR(ttc, e.ttc, 1e-8 * e.ttc);
    EXPECT_NEAR(ttd, e.ttd, 1e-8 * e.ttd);
  }
}

std::int32_t state_after(std::int32_t seed, long draws) {
  for (long i = 0; i < draws; ++i) ran0(seed);
  return seed;
}

TEST(SourceStage, DrawsTwoSetsOfNomPlusOnePhasesPerSubFault) {
  for (int nf : {1, 3}) {
    Folder folder;
    Model m = small_model(nf);
    run_source(folder, m);
    EXPECT_EQ(m.nboore.iseed, state_after(7, nf * 2L * (8 + 1))) << nf;
  }
}

// Each sub-fault and set rebuilt from its own stretch of the phase stream: sub-faults in
// order, set 1 before set 2, nom + 1 draws each.
TEST(SourceStage, DrawOrderAndSatoShaping) {
  Folder folder;
  Model m = small_model(3);
  m.iflt.nef = 2;
  m.nboore.niter = 3;
  const StageRun r = run_source(folder, m);
  const Fft fft(16);
  const SatoEnvelope e = sato_envelope(5.5, 10.0, 0.05, 16, 3);
  for (int is = 0; is < 3; ++is) {
    for (int set = 0; set < 2; ++set) {
      std::int32_t seed = state_after(7, (2L * is + set) * 9);
      std::vector<cplx> fx(16), fx1(16), spectrum(9);
      std::vector<double> xr(16);
      const auto j = static_cast<std::size_t>(is);
      target_spectrum({m.flt.fc[j], 5.0, 2.0}, m.freq.dom, 8, 5.0, seed, fx.data(), fx1.data(),
                      nullptr);
      shape_series(fft, fx.data(), fx1.data(), 0.05, 0.8, e.sato.data(), e.saton.data(), 3,
                   xr.data());
      for (int i = 0; i < 16; ++i)
        ASSERT_EQ(r.a.rate(i, is, set), xr[static_cast<std::size_t>(i)]) << is << set << i;
      analyse_series(fft, xr.data(), 0.05, fx.data(), spectrum.data());
      for (int k = 0; k <= 8; ++k)
        ASSERT_EQ(r.a.frate(k, is, set), spectrum[static_cast<std::size_t>(k)]) << is << set << k;
    }
  }
}

TEST(SourceStage, WithoutIterationsTheSeriesIsTheFirstSynthesisTimesTheBooreWindow) {
  Folder folder;
  Model m = small_model(2);
  m.nboore.niter = 0;
  const StageRun r = run_source(folder, m);
  // Built independently: the classic transform of the completed target, the real part over
  // the duration 0.8 s, times the full window of the sub-fault.
  for (int is = 0; is < 2; ++is) {
    std::int32_t seed = state_after(7, 2L * is * 9 + 9);  // set 2
    std::vector<cplx> fx(16), fx1(16);
    const auto j = static_cast<std::size_t>(is);
    target_spectrum({m.flt.fc[j], 5.0, 2.0}, m.freq.dom, 8, 5.0, seed, fx.data(), fx1.data(),
                    nullptr);
    for (int i = 1; i < 8; ++i)
      fx[static_cast<std::size_t>(16 - i)] = std::conj(fx[static_cast<std::size_t>(i)]);
    dwvfast(16, fx.data(), 1);
    const BooreWindow w = boore_window(m.flt.fc[j], 0.05, 16, 0);
    for (int i = 0; i < 16; ++i) {
      const auto s = static_cast<std::size_t>(i);
      EXPECT_EQ(r.a.rate(i, is, 1), fx[s].real() / 0.8 * w.bov[s]) << is << " " << i;
    }
  }
}

TEST(SourceStage, SamePhaseModeCopiesSubFaultOne) {
  Folder folder;
  Model m = small_model(3);
  m.nboore.isame = -7;
  const StageRun r = run_source(folder, m);
  EXPECT_EQ(m.nboore.iseed, state_after(7, 2L * 9)) << "only sub-fault 1 draws";
  for (int set = 0; set < 2; ++set)
    for (int is = 1; is < 3; ++is) {
      for (int i = 0; i < 16; ++i) ASSERT_EQ(r.a.rate(i, is, set), r.a.rate(i, 0, set));
      for (int k = 0; k <= 8; ++k) ASSERT_EQ(r.a.frate(k, is, set), r.a.frate(k, 0, set));
    }
  // Every progress line, the envelope lines once.
  EXPECT_EQ(r.out,
            "   Now calculating moment-rates for all the sub-faults!\n"
            "  Fault No. = 1\n"
            "\n"
            " Boore Envelope Function is stored in boore-env.csv\n"
            " Sato Envelope Function is stored in Sato-env.csv\n"
            "  Fault No. = 2\n"
            "  Fault No. = 3\n"
            "\n"
            "   Two sets of the double derivatives of the normalized\n"
            "   moment rates are stored in\n"
            "   Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv\n");
  EXPECT_EQ(lines_of(r.listing).size(), 3u);
  // The theory column belongs to sub-fault 1 (fc = 1 Hz): at bin 1 (1.25 Hz, om = 2.5 pi),
  // om^2 / (1 + 1.25^2) / sqrt(1 + 0.25^4).
  const std::vector<std::string> amp =
      lines_of(read_file(folder.path() / "Moment-Rate-AccAmp-1.csv"));
  const double om = 2.5 * std::numbers::pi;
  const double theory = om * om / (1 + 1.5625) / std::sqrt(1 + std::pow(0.25, 4));
  EXPECT_NEAR(std::stod(fields_of(amp[2])[1]), theory, 5e-7 * theory);  // E15.7
}

TEST(SourceStage, ReproducibleFromTheSeed) {
  Folder first, second;
  Model m1 = small_model(3), m2 = small_model(3);
  const StageRun r1 = run_source(first, m1);
  const StageRun r2 = run_source(second, m2);
  EXPECT_TRUE(same_bits(r1.a, r2.a, 8, 3));
  for (const char* name : side_files)
    EXPECT_EQ(read_file(first.path() / name), read_file(second.path() / name)) << name;
}

#ifdef _OPENMP
TEST(SourceStage, OneAndTwoThreadsGiveTheSameResults) {
  const int threads = omp_get_max_threads();
  Folder one, two;
  Model m1 = small_model(7), m2 = small_model(7);
  omp_set_num_threads(1);
  const StageRun r1 = run_source(one, m1);
  omp_set_num_threads(2);
  const StageRun r2 = run_source(two, m2);
  omp_set_num_threads(threads);
  EXPECT_TRUE(same_bits(r1.a, r2.a, 8, 7));
  EXPECT_EQ(m1.nboore.iseed, m2.nboore.iseed);
  EXPECT_EQ(r1.out, r2.out);
  EXPECT_EQ(r1.listing, r2.listing);
  for (const char* name : side_files)
    EXPECT_EQ(read_file(one.path() / name), read_file(two.path() / name)) << name;
}
#endif

TEST(SourceStage, AWindowOfZerosGivesZeroSeriesNotNaN) {
  // A corner frequency of 1000 Hz closes the Boore window (3 / fc = 3 ms) before the first
  // sample after t = 0: every restoration meets a spectrum of modulus 0.
  Folder folder;
  Model m = small_model(2);
  m.flt.fc[1] = 1000.0;
  const StageRun r = run_source(folder, m);
  for (int set = 0; set < 2; ++set) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.a.rate(i, 1, set), 0.0);
    for (int k = 0; k <= 8; ++k) EXPECT_EQ(std::abs(r.a.frate(k, 1, set)), 0.0);
  }
}

bool all_finite(const std::string& text) {
  return text.find("NaN") == std::string::npos && text.find("Inf") == std::string::npos;
}

TEST(SourceStage, ASwitchedOffRowWithoutCornerFrequencyGivesZerosAndKeepsTheOthers) {
  // Found by fuzzing: a zero-slip row such as "2,0,0,0,0,0,2" filled its columns of the
  // moment-rate files with NaN. It enters no sum; its source functions are now zero, and its
  // draws still happen, so sub-fault 3 keeps exactly the numbers it has when row 2 is defined.
  Folder off_folder, on_folder;
  Model off = small_model(3), on = small_model(3);
  off.flt.slip[1] = 0;
  off.flt.fc[1] = 0;
  off.flt.fmax[1] = -1;
  const StageRun r = run_source(off_folder, off);
  const StageRun reference = run_source(on_folder, on);
  for (int set = 0; set < 2; ++set) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.a.rate(i, 1, set), 0.0);
    for (int k = 0; k <= 8; ++k) EXPECT_EQ(r.a.frate(k, 1, set), cplx(0, 0));
    EXPECT_TRUE(same_doubles(r.a.rate.column(2, set), reference.a.rate.column(2, set), 16));
  }
  EXPECT_EQ(off.nboore.iseed, on.nboore.iseed);
  for (const char* name : side_files)
    EXPECT_TRUE(all_finite(read_file(off_folder.path() / name))) << name;
}

TEST(SourceStage, ASwitchedOffLastRowWritesAZeroBooreWindow) {
  Folder folder;
  Model m = small_model(2);
  m.flt.slip[1] = 0;
  m.flt.fc[1] = -2;
  run_source(folder, m);
  for (const char* name : side_files)
    EXPECT_TRUE(all_finite(read_file(folder.path() / name))) << name;
}

// The side files of the two-sub-fault case: 16 samples, bins 0 ... 8.
class SideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m = small_model(2);
    run = run_source(folder, m);
  }
  std::vector<std::string> file(const char* name) {
    return lines_of(read_file(folder.path() / name));
  }
  Folder folder;
  Model m;
  StageRun run;
};

TEST_F(SideFiles, EnvelopeFilesHoldTheLastSubFault) {
  // "(F12.4,5(',',E15.7))" with three values: 12 + 2 x 16 columns and the comma before the
  // fourth E15.7; samples 2 ... 16.
  const BooreWindow w = boore_window(1.5, 0.05, 16, 2);
  const SatoEnvelope e = sato_envelope(5.5, 10.0, 0.05, 16, 2);
  struct Expected {
    const char* name;
    const char* header;
    const std::vector<double>& full;
    const std::vector<double>& root;
  };
  for (const Expected& x : {Expected{"boore-env.csv", " time,boore,envelope", w.bov, w.bovn},
                            Expected{"Sato-env.csv", " time,sato,envelope", e.sato, e.saton}}) {
    const std::vector<std::string> lines = file(x.name);
    ASSERT_EQ(lines.size(), 16u) << x.name;
    EXPECT_EQ(lines[0], x.header);
    EXPECT_EQ(lines[1].substr(0, 13), "      0.0500,");
    EXPECT_EQ(lines[15].substr(0, 13), "      0.7500,");
    for (std::size_t i = 1; i < 16; ++i) {
      ASSERT_EQ(lines[i].size(), 45u) << x.name << " " << i;
      ASSERT_EQ(lines[i].back(), ',');
      const std::vector<std::string> f = fields_of(lines[i]);
      // E15.7 keeps the mantissa 0.ddddddd: half a unit of its last digit is at most 5e-7 of
      // the value.
      EXPECT_NEAR(std::stod(f[1]), x.full[i], 5e-7 * x.full[i]) << x.name << " " << i;
      EXPECT_NEAR(std::stod(f[2]), x.root[i], 5e-7 * x.root[i]) << x.name << " " << i;
    }
  }
}

TEST_F(SideFiles, PhaseFileOfSubFaultOneSetOne) {
  const std::vector<std::string> lines = file("Source(No.1)-phase.csv");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], " freq.(Hz),phase,envelope(+),envelope(-)");
  // Bin 0 is damped to nothing: zero phase and zero envelope, the negative zero written as 0.
  EXPECT_EQ(lines[1], "  0.,  0.,  0.,  0.");
  // Bin 2 at fphase / 2 = 2.5 Hz: envelope pi sin^4(pi / 4) = pi / 4 = 0.785398163.
  const std::vector<std::string> bin2 = fields_of(lines[3]);
  EXPECT_EQ(bin2[0], "  2.5");
  EXPECT_EQ(bin2[2], "  0.785398163");
  EXPECT_EQ(bin2[3], " -0.785398163");
  // From fphase on the envelope is pi; the phase is the first stretch of the stream.
  std::int32_t seed = 7;
  for (int k = 0; k <= 8; ++k) {
    const double draw = ran0(seed);
    if (k < 4) continue;
    const std::vector<std::string> f = fields_of(lines[static_cast<std::size_t>(k) + 1]);
    EXPECT_EQ(f[2], "  3.14159265") << k;
    EXPECT_EQ(f[3], " -3.14159265") << k;
    const double ran = 2 * std::numbers::pi * (draw - 0.5);
    EXPECT_NEAR(std::stod(f[1]), ran, 1e-8 * std::abs(ran)) << k;
  }
}

TEST_F(SideFiles, SeriesFiles) {
  // "('time(sec)',300(',Sub-Fault No.',I3))" and "(F8.4,300(',',E17.5))": 16 records of
  // 8 + 2 x 18 columns and the comma before the third E17.5.
  for (int set = 0; set < 2; ++set) {
    const std::vector<std::string> lines =
        file(set == 0 ? "Moment-Rate-Acc-1.csv" : "Moment-Rate-Acc-2.csv");
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "time(sec),Sub-Fault No.  1,Sub-Fault No.  2,Sub-Fault No.");
    EXPECT_EQ(lines[1].substr(0, 9), "  0.0000,");
    EXPECT_EQ(lines[16].substr(0, 9), "  0.7500,");
    for (int i = 0; i < 16; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i) + 1];
      ASSERT_EQ(line.size(), 45u) << i;
      ASSERT_EQ(line.back(), ',');
      const std::vector<std::string> f = fields_of(line);
      for (int is = 0; is < 2; ++is) {
        const double v = run.a.rate(i, is, set);
        // E17.5 keeps the mantissa 0.ddddd: at most 5e-5 of the value.
        EXPECT_NEAR(std::stod(f[static_cast<std::size_t>(is) + 1]), v, 5e-5 * std::abs(v));
      }
    }
  }
}

TEST_F(SideFiles, AmplitudeFiles) {
  // "('freq.(Hz),Theory for the last sub-fault',300(',Sub-Fault No.',I3))" and
  // "(F8.4,300(',',E15.7))": 9 records of 8 + 3 x 16 columns and the trailing comma.
  for (int set = 0; set < 2; ++set) {
    const std::vector<std::string> lines =
        file(set == 0 ? "Moment-Rate-AccAmp-1.csv" : "Moment-Rate-AccAmp-2.csv");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "freq.(Hz),Theory for the last sub-fault,Sub-Fault No.  1,Sub-Fault No.  2,"
              "Sub-Fault No.");
    EXPECT_EQ(lines[1].substr(0, 25), "  0.0000,  0.0000000E+00,");
    for (int k = 0; k <= 8; ++k) {
      const std::string& line = lines[static_cast<std::size_t>(k) + 1];
      ASSERT_EQ(line.size(), 57u) << k;
      ASSERT_EQ(line.back(), ',');
      const std::vector<std::string> f = fields_of(line);
      // Bin k at 1.25 k Hz; the theory of the last sub-fault, fc = 1.5 Hz, fmax = 5 Hz, s = 2.
      const double hz = 1.25 * k;
      EXPECT_NEAR(std::stod(f[0]), hz, 1e-12) << k;
      const double om = 2 * std::numbers::pi * hz;
      const double theory =
          om * om / (1 + (hz / 1.5) * (hz / 1.5)) / std::sqrt(1 + std::pow(hz / 5.0, 4));
      // E15.7: at most 5e-7 of the value.
      EXPECT_NEAR(std::stod(f[1]), theory, 5e-7 * theory) << k;
      for (int is = 0; is < 2; ++is) {
        const double v = std::abs(run.a.frate(k, is, set));
        EXPECT_NEAR(std::stod(f[static_cast<std::size_t>(is) + 2]), v, 5e-7 * v) << k;
      }
    }
  }
}

}  // namespace
}  // namespace duvore
