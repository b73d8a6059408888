// Malformed and hostile input files: what a user sees and the exit status. Each case gives
// the exact message, written by hand: for status 2 the whole standard-error text, for status 1
// the line the listing and the console end with. Cases already in stops_test.cpp are not
// repeated: a missing file (InputErrors.MissingFile), an empty file and a file that ends inside
// the sub-fault table (InputErrors), a letter for a number and a fraction in an integer field
// (InputErrors), counts whose product overflows 32 bits and zero or negative counts
// (InputStops), and a file name with blanks (InputFileName).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore::testing {
namespace {

struct MalformedCase {
  const char* name;
  std::function<std::string()> input;
  ExitStatus status;
  // Status 2: standard error, without the program name in front. Status 1: the last line of
  // the console and of the listing. Status 0: nothing on standard error.
  const char* message;
  std::string console_input = "varnak2x-in.csv\n";
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

std::string with(const std::function<void(TestInput&)>& change) {
  TestInput t;
  change(t);
  return t.text();
}

std::string ending_line(const std::string& text) {
  if (text.size() < 2) return text;
  const std::size_t begin = text.rfind('\n', text.size() - 2);
  return text.substr(begin == std::string::npos ? 0 : begin + 1);
}

class MalformedInputs : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInputs, EndWithTheirMessageAndStatus) {
  const MalformedCase& c = GetParam();
  TempFolder folder;
  const RunResult r = run_input(folder, c.input(), c.console_input);
  EXPECT_EQ(r.status, c.status) << r.err << r.out;
  switch (c.status) {
    case ExitStatus::io_error:
      EXPECT_EQ(r.err, std::string("duvore2013: ") + c.message + "\n");
      break;
    case ExitStatus::stopped:
      EXPECT_EQ(ending_line(r.out), std::string(c.message) + "\n") << r.out;
      EXPECT_EQ(ending_line(r.listing), std::string(c.message) + "\n") << r.listing;
      break;
    case ExitStatus::success:
      EXPECT_EQ(r.err, "");
      break;
    case ExitStatus::output:  // duvore2013 ends with io_error for a failed write too
      ADD_FAILURE() << "status 3";
      break;
  }
  if (c.status != ExitStatus::success) {
    EXPECT_FALSE(std::filesystem::exists(folder / "grfault.axyz"));
  }
}

const std::string megabyte(1 << 20, 'x');

const MalformedCase malformed_cases[] = {
    {"HugeSubfaultCount", [] { return with([](TestInput& t) { t.fault = "1e4,1e4,100000,1,1"; }); },
     ExitStatus::stopped, "  NF.GT.MFL !!!!!!"},
    {"NaNForTheTimeStep", [] { return with([](TestInput& t) { t.time = "NaN,8"; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:3: cannot read the time step: \"NaN\" is not a finite number"},
    {"InfinityForASlip",
     [] { return with([](TestInput& t) { t.subfaults = {"1,Infinity,0,0,1.0,10,2"}; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:19: cannot read the slip of sub-fault 1: \"Infinity\" is not a finite "
     "number"},
    {"OverflowingLength", [] { return with([](TestInput& t) { t.fault = "1e999,10000,1,1,1"; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:11: cannot read the fault length: \"1e999\" is not a finite number"},
    {"MinusInfinityAsAnInteger", [] { return with([](TestInput& t) { t.nob = "-inf"; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:37: cannot read the number of observation points: \"-inf\" is not a finite "
     "number"},
    {"IntegerBeyond32Bits",
     [] { return with([](TestInput& t) { t.fault = "1e4,1e4,4294967297,1,1"; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:11: cannot read the number of sub-faults along the length: \"4294967297\" is "
     "out of range"},
    {"MegabyteHeadingIsSkipped",
     [] {
       std::string text = TestInput().text();
       return megabyte + text.substr(text.find('\n'));
     },
     ExitStatus::success, ""},
    {"MegabyteToken", [] { return with([](TestInput& t) { t.tmin = megabyte; }); },
     ExitStatus::io_error,
     "varnak2x-in.csv:5: cannot read the minimum period: "
     "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number"},
    {"MegabyteOfDigits",
     [] { return with([](TestInput& t) { t.tmin = "1." + std::string(1 << 20, '0'); }); },
     ExitStatus::success, ""},
    {"BinaryBytesInANumber",
     [] {
       return with(
           [](TestInput& t) { t.medium = std::string("2.5,\x01\xFF\0x", 8) + ",0,0,2000,0,0"; });
     },
     ExitStatus::io_error,
     "varnak2x-in.csv:8: cannot read the P velocity: \"\\x01\\xFF\\x00x\" is not a number"},
    {"BinaryBytesInHeadingsAreSkipped",
     [] {
       std::string text = TestInput().text();
       return std::string("\x00\x80\xFE\r\x1B", 5) + text.substr(text.find('\n'));
     },
     ExitStatus::success, ""},
    // Regressions: a NUL in the name opened the file named by the part before it,
    // and a blank name opened the folder, which gave a message naming no file.
    {"NulInAFileName", [] { return TestInput().text(); }, ExitStatus::io_error,
     "standard input: the input file name holds a NUL character",
     std::string("varnak2x-in.csv\0x\n", 18)},
    {"BlankFileName", [] { return TestInput().text(); }, ExitStatus::io_error,
     "standard input: the input file name is empty", "   \n"},
    {"DirectoryForAFileName", [] { return TestInput().text(); }, ExitStatus::io_error,
     "..: cannot open the input file: Is a directory", "..\n"},
};

INSTANTIATE_TEST_SUITE_P(All, MalformedInputs, ::testing::ValuesIn(malformed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duvore::testing
