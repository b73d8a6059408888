// Every stop of the program's own: its messages on the console and in the listing, and exit
// status 1; every input-layer error: its message and exit status 2.
#include <gtest/gtest.h>

#include <functional>

#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore::testing {
namespace {

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct StopCase {
  const char* name;
  std::function<void(TestInput&)> change;
  const char* message;  // the line under "from Indat:", on the console and in the listing
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class InputStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(InputStops, WriteTheirMessageToConsoleAndListingAndExitWithOne) {
  TestInput input;
  GetParam().change(input);
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  const std::string lines = std::string(" from Indat:\n") + GetParam().message + "\n";
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, lines)) << r.out;
  EXPECT_TRUE(ends_with(r.listing, lines)) << r.listing;
  EXPECT_FALSE(std::filesystem::exists(folder / "grfault.axyz"));
}

const StopCase stop_cases[] = {
    {"TooManySubfaults", [](TestInput& t) { t.fault = "10000,10000,204,1,1"; },
     "  NF.GT.MFL !!!!!!"},
    {"CountsWhoseProductOverflows", [](TestInput& t) { t.fault = "10000,10000,65536,65536,1"; },
     "  NF.GT.MFL !!!!!!"},
    {"ZeroTimeStep", [](TestInput& t) { t.time = "0,8"; }, "  DT must be positive !!!!!! DT=  0."},
    {"NegativeMinimumPeriod", [](TestInput& t) { t.tmin = "-1"; },
     "  Min. Period must be positive !!!!!! Tmin= -1."},
    {"SamplesNotAPowerOfTwo",
     [](TestInput& t) {
       t.time = "0.5,6";
       t.tmin = "1";
     },
     "  NT must be a power of two from 2 to 8192 !!!!!! NT= 6"},
    {"SamplesAboveCapacity",
     [](TestInput& t) {
       t.time = "0.5,16384";
       t.tmin = "1000";
     },
     "  NT must be a power of two from 2 to 8192 !!!!!! NT= 16384"},
    {"MinimumPeriodNotTwiceTheStep", [](TestInput& t) { t.tmin = "0.75"; },
     "  Min. Period must be twice Delta Time (NOM=NT/2) !!!!!! NOM,NT= 5 8"},
    {"ZeroDensity", [](TestInput& t) { t.medium = "0,5000,0,0,2000,0,0"; },
     "  Density must be positive !!!!!! Density=  0."},
    {"NegativeVp", [](TestInput& t) { t.medium = "2.5,-5000,0,0,2000,0,0"; },
     "  Vp must be positive !!!!!! Vp= -5000."},
    {"ZeroVs", [](TestInput& t) { t.medium = "2.5,5000,0,0,0,0,0"; },
     "  Vs must be positive !!!!!! Vs=  0."},
    {"NoSubfaultsAlongTheLength", [](TestInput& t) { t.fault = "10000,10000,0,1,1"; },
     "  Numbers of sub-fault along L and W must be 1 or more !!!!!! NL,NW= 0 1"},
    {"NegativeCountsWithAPositiveProduct", [](TestInput& t) { t.fault = "10000,10000,-1,-1,1"; },
     "  Numbers of sub-fault along L and W must be 1 or more !!!!!! NL,NW= -1 -1"},
    {"ZeroND", [](TestInput& t) { t.fault = "10000,10000,1,1,0"; },
     "  ND must be 1 or more !!!!!! ND= 0"},
    {"ZeroRuptureVelocity", [](TestInput& t) { t.rupture = "0,0,0,0,0,1"; },
     "  Vr must be positive !!!!!! Vr=  0."},
    {"NegativeStressDrop", [](TestInput& t) { t.subfaults = {"1,1.0,0,-30,1.0,10,2"}; },
     "  Stress drop must not be negative !!!!!! Source Number, Stress Drop= 1 -30."},
    {"ZeroCornerFrequency", [](TestInput& t) { t.subfaults = {"1,1.0,0,0,0,10,2"}; },
     "  fc must be positive and finite !!!!!! Source Number, fc= 1  0."},
    {"CornerFrequencyFromAZeroAverageMoment",
     [](TestInput& t) {
       t.fault = "10000,10000,2,1,1";
       t.subfaults = {"1,1.0,0,30,1,10,2", "2,-1.0,0,30,1,10,2"};
     },
     "  fc must be positive and finite !!!!!! Source Number, fc= 1  Infinity"},
    {"ZeroFaultWidth", [](TestInput& t) { t.fault = "10000,0,1,1,1"; },
     "  Fault L and W must be positive !!!!!! L,W=  10000.  0."},
    {"ZeroFmax", [](TestInput& t) { t.subfaults = {"1,1.0,0,0,1,0,2"}; },
     "  fmax must be positive !!!!!! Source Number, fmax= 1  0."},
    {"GreenFunctionChoiceOutOfRange", [](TestInput& t) { t.choices = "4,1,0,0"; },
     "  NCF must be 0, 1, 2 or 3 !!!!!! NCF= 4"},
    {"NegativeRepresentativeDistance",
     [](TestInput& t) {
       t.fault = "10000,10000,2,1,1";
       t.subfaults = {"1,1.0,0,0,1.0,10,2", "2,1.0,0,0,1.0,10,2"};
       t.choices = "0,1,6,-10000";
     },
     "  sXdis must not be negative !!!!!! sXdis= -10000."},
    {"NegativeObservationCount", [](TestInput& t) { t.nob = "-1"; },
     "  NOB must not be negative !!!!!! NOB= -1"},
    // Regressions: these inputs gave NaN or Infinity in grfault.axyz and the side files.
    {"SlipBeyondTheRangeOfAMoment", [](TestInput& t) { t.subfaults = {"1,1e300,0,0,1.0,10,2"}; },
     "  Seismic Moment is too large !!!!!! SM0=  Infinity"},
    {"LengthBeyondTheRangeOfAMoment", [](TestInput& t) { t.fault = "1e300,10000,1,1,1"; },
     "  Seismic Moment is too large !!!!!! SM0=  Infinity"},
    {"ElementMomentOverflowsWhereTheAverageDoesNot",
     [](TestInput& t) {
       t.fault = "10000,10000,2,1,1";
       t.subfaults = {"1,1e299,0,0,1.0,10,2", "2,-1e299,0,0,1.0,10,2"};
     },
     "  Sub-fault Seismic Moment too large !!!!!! Source No., SM0= 1  Infinity"},
    {"HypocentreBeyondTheRangeOfATime", [](TestInput& t) { t.hypocentre = "1e300,0,0"; },
     "  Rupture time is not finite !!!!!! Source Number, Time Delay= 1  Infinity"},
    {"NegativeIterationCount", [](TestInput& t) { t.phases = "0,-5,1"; },
     "  Number of iterations must not be negative !!!!!! NITER= -5"},
    {"ObservationPointBeyondTheRangeOfADistance", [](TestInput& t) { t.points = {"1,1e300,0,0"}; },
     "  Distance is not finite !!!!!! OB NUM.,Source No.= 1 1"},
    {"ObservationPointAtASubfaultCentre", [](TestInput& t) { t.points = {"1,5000,-5000,5000"}; },
     "  Observation point at a sub-fault centre !!!!!! OB NUM.,Source No.= 1 1"},
    // Regressions: a point given as the listing prints a centre ran with status 0 and spectra
    // of order 1e52 (PGA 4.5e50 m/s^2): with a dip of 90 degrees the computed centre lies
    // 1e-13 m off the printed one, and the stop compared the distance with exactly 0.
    {"ObservationPointAtThePrintedCentreOfAVerticalFault",
     [](TestInput& t) {
       t.rupture = "0,0,90,2500,0,1";
       t.hypocentre = "5000,0,10000";
       t.origin = "0,0,15000";
       t.points = {"1,5000,0,10000"};
     },
     "  Observation point at a sub-fault centre !!!!!! OB NUM.,Source No.= 1 1"},
    {"ObservationPointWithinTheListingsRoundingOfACentre",
     [](TestInput& t) { t.points = {"1,5000.05,-4999.95,5000.05"}; },
     "  Observation point at a sub-fault centre !!!!!! OB NUM.,Source No.= 1 1"},
    // A negative Q once made the waves grow with distance: NaN and Infinity in the result file,
    // with status 0. Zero stays "elastic".
    {"NegativeQp", [](TestInput& t) { t.medium = "2.5,5000,-100,0,2000,0,0"; },
     "  Qp must not be negative !!!!!! Qp= -100."},
    {"NegativeQs", [](TestInput& t) { t.medium = "2.5,5000,0,0,2000,-1e-300,0"; },
     "  Qs must not be negative !!!!!! Qs= -1.E-300"},
};

INSTANTIATE_TEST_SUITE_P(All, InputStops, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputStops, ZeroSlipRowsAreUsedAsRead) {
  TestInput input;
  input.fault = "10000,10000,2,1,1";
  input.subfaults = {"1,1.0,0,0,1.0,10,2", "2,0,0,-5,0,0,2"};
  TempFolder folder;
  EXPECT_EQ(run_input(folder, input.text()).status, ExitStatus::success);
}

TEST(InputStops, GreenFunctionChoiceOutOfRangeKeepsTheHeadingWithoutAChoiceLine) {
  TestInput input;
  input.choices = "4,1,0,0";
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  EXPECT_NE(r.listing.find("\n Choice of Green Function:\n"
                           " NEF=1(Envelope Function by Boore (1983))\n"),
            std::string::npos)
      << r.listing;
}

TEST(InputStops, FrequencyCountAboveCapacityHasItsTwoSpellings) {
  TestInput input;
  input.time = "0.01,8192";
  input.tmin = "0.0001";
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, " from Indat:\n  NOM*2 > MOM !!!!!!!!!!!!!\n")) << r.out;
  EXPECT_TRUE(ends_with(r.listing, " from Indat:\n  NOM*2 >M OM !!!!!!!!!!!!!\n")) << r.listing;
}

TEST(InputStops, FrequencyCountBoundary) {
  // nom = 4105 fits the capacity (8210 <= 8211) and reaches the time-grid checks; 4106 does not.
  for (const auto& [tmin, capacity_stop] : {std::pair{"0.0199537", false}, {"0.0199488", true}}) {
    TestInput input;
    input.time = "0.01,8192";
    input.tmin = tmin;
    TempFolder folder;
    const RunResult r = run_input(folder, input.text());
    EXPECT_EQ(r.listing.find("NOM*2 >M OM") != std::string::npos, capacity_stop) << tmin;
  }
}

TEST(InputStops, ZeroMinimumPeriodIsCaughtByTheFrequencyCount) {
  TestInput input;
  input.tmin = "0";
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, "  NOM*2 > MOM !!!!!!!!!!!!!\n")) << r.out;
}

TEST(InputStops, TooManyObservationPointsGoesToTheListingOnly) {
  TestInput input;
  input.nob = "52";
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.listing,
                        "TOTAL NUMBER OF OBSERVATION POINTS =    52\n\n  NOB>NMOB !!!!!!!!!!!!!\n"))
      << r.listing;
  EXPECT_EQ(r.out.find("NOB>NMOB"), std::string::npos);
}

TEST(InputStops, SatoEnvelopeWithSeveralPointsWaitsForAnIntegerThenStops) {
  for (const char* answer : {"5\n", "", "x\n"}) {
    TestInput input;
    input.choices = "0,2,6,10000";
    input.nob = "52";  // the envelope check comes first
    TempFolder folder;
    const RunResult r = run_input(folder, input.text(), std::string("varnak2x-in.csv\n") + answer);
    EXPECT_EQ(r.status, ExitStatus::stopped);
    EXPECT_TRUE(ends_with(r.out, "\n\n (NEF=2).and.(NOB>1))then STOP!!!\n")) << r.out;
    EXPECT_EQ(r.listing.find("NOB>NMOB"), std::string::npos);
  }
}

// The last guard of a result: motion that no earthquake produces (here from a slip of 100 km)
// stops the run before the result file, while a slip a thousand times too large, extreme but
// within what the spectra can describe of a real record, still runs.
TEST(ResultStops, MotionBeyondAnyEarthquakeStopsBeforeTheResultFile) {
  TestInput input;
  input.subfaults = {"1,1e5,0,0,1.0,10,2"};
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  const std::string lines =
      " FROM OTDAT:\n  Motion beyond any earthquake !!!!!! OB NUM.,PGA at least (m/s2)= 1\n"
      "  74840.1151\n";
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, lines)) << r.out;
  EXPECT_TRUE(ends_with(r.listing, lines)) << r.listing;
  EXPECT_FALSE(std::filesystem::exists(folder / "grfault.axyz"));

  input.subfaults = {"1,1e3,0,0,1.0,10,2"};
  TempFolder other;
  EXPECT_EQ(run_input(other, input.text()).status, ExitStatus::success);
}

struct IoErrorCase {
  const char* name;
  std::function<std::string()> input;
  const char* message;
};

void PrintTo(const IoErrorCase& c, std::ostream* os) { *os << c.name; }

class InputErrors : public ::testing::TestWithParam<IoErrorCase> {};

TEST_P(InputErrors, EndTheRunWithTheirMessageAndStatusTwo) {
  TempFolder folder;
  const RunResult r = run_input(folder, GetParam().input());
  EXPECT_EQ(r.status, ExitStatus::io_error);
  EXPECT_EQ(r.err, std::string("duvore2013: ") + GetParam().message + "\n");
}

std::string replace_line(std::string text, int number, const std::string& line) {
  std::size_t begin = 0;
  for (int i = 1; i < number; ++i) begin = text.find('\n', begin) + 1;
  return text.replace(begin, text.find('\n', begin) - begin, line);
}

const IoErrorCase error_cases[] = {
    {"LetterForANumber", [] { return replace_line(TestInput().text(), 3, "abc,8"); },
     "varnak2x-in.csv:3: cannot read the time step: \"abc\" is not a number"},
    {"FractionForAnInteger", [] { return replace_line(TestInput().text(), 3, "0.5,8.5"); },
     "varnak2x-in.csv:3: cannot read the number of time samples: \"8.5\" is not an integer"},
    // Once reported at a line 0 that does not exist.
    {"EmptyFile", [] { return std::string(); }, "varnak2x-in.csv: the file is empty"},
    {"OnlyAByteOrderMark", [] { return std::string("\xEF\xBB\xBF"); },
     "varnak2x-in.csv: the file is empty"},
    {"EndInsideTheSubfaultTable",
     [] {
       TestInput t;
       t.fault = "10000,10000,2,1,1";
       const std::string text = t.text();
       return text.substr(0, text.find("heading\nheading: phases"));
     },
     "varnak2x-in.csv:19: end of file while reading the index of sub-fault 2"},
};

INSTANTIATE_TEST_SUITE_P(All, InputErrors, ::testing::ValuesIn(error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputErrors, MissingFile) {
  TempFolder folder;
  const RunResult r = run_program(folder, "absent.csv\n");
  EXPECT_EQ(r.status, ExitStatus::io_error);
  EXPECT_EQ(r.err,
            "duvore2013: absent.csv: cannot open the input file: No such file or directory\n");
}

TEST(InputErrors, NoFileNameOnTheConsole) {
  TempFolder folder;
  const RunResult r = run_program(folder, "");
  EXPECT_EQ(r.status, ExitStatus::io_error);
  EXPECT_EQ(r.err, "duvore2013: standard input: end of input before the input file name\n");
}

TEST(InputFileName, IsTheWholeLineWithoutTrailingBlanks) {
  // A name longer than 20 characters, with blanks inside and a Windows line end after it.
  TempFolder folder;
  write_file(folder / "my scenario input file.csv", TestInput().text());
  write_file(folder / "my scenario input fi", "not an input file");
  const RunResult r = run_program(folder, "my scenario input file.csv  \r\n");
  EXPECT_EQ(r.status, ExitStatus::success) << r.err;
}

}  // namespace
}  // namespace duvore::testing

namespace duvore::testing {
namespace {

// Same-phase mode copies sub-fault 1 to every sub-fault. Switched off without a source (no slip,
// no corner frequency, no fmax), it once gave every sub-fault zero source functions and the run
// an all-zero result file with status 0.
TEST(SourceStops, SamePhasesWithoutASourceForSubfaultOne) {
  TestInput input;
  input.fault = "10000,10000,2,1,1";
  input.subfaults = {"1,0,0,0,0,0,2", "2,1.0,0,0,1.0,10,2"};
  input.phases = "0,0,-1";
  TempFolder folder;
  const RunResult r = run_input(folder, input.text());
  const std::string lines =
      " from Source:\n"
      "  Sub-fault 1 has no source to copy for the same phases !!!!!! Source Number= 1\n";
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, lines)) << r.out;
  EXPECT_TRUE(ends_with(r.listing, lines)) << r.listing;
  EXPECT_FALSE(std::filesystem::exists(folder / "Moment-Rate-Acc-1.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder / "grfault.axyz"));

  // Sub-fault 1 without slip but with a source of its own is copied as before.
  input.subfaults = {"1,0,0,0,1.0,10,2", "2,1.0,0,0,1.0,10,2"};
  TempFolder other;
  EXPECT_EQ(run_input(other, input.text()).status, ExitStatus::success);
}

// The last guard: a Q so small that the waves overflow passes every input check, and gave NaN
// in the result file with status 0. The run now stops before the result file is replaced.
TEST(ResultStops, NonFiniteSpectrumStopsBeforeTheResultFile) {
  TestInput input;
  input.medium = "2.5,5000,0,0,2000,1e-300,0";
  TempFolder folder;
  write_file(folder / "grfault.axyz", "an earlier result\n");
  const RunResult r = run_input(folder, input.text());
  const std::string lines =
      " FROM OTDAT:\n"
      "  Spectrum is not finite !!!!!! OB NUM.,Freq (Hz)= 1  0.25\n";
  EXPECT_EQ(r.status, ExitStatus::stopped);
  EXPECT_TRUE(ends_with(r.out, lines)) << r.out;
  EXPECT_TRUE(ends_with(r.listing, lines)) << r.listing;
  EXPECT_EQ(read_file(folder / "grfault.axyz"), "an earlier result\n");
}

}  // namespace
}  // namespace duvore::testing
