#include "fmtio/list_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fmtio/io_error.h"

namespace duvore::fmtio {
namespace {

using namespace std::string_literals;

std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& error) {
    return error.what();
  }
  return "(no error)";
}

// Three reals that start at 7, 8, 9 so that a field the read leaves alone shows. Each case is
// followed by a line "42" that the next read must find, which shows that the read consumed
// exactly the rest of its last line.
struct ThreeRealsCase {
  std::string content;
  double a, b, c;
};

void expect_three_reals(const ThreeRealsCase& test) {
  SCOPED_TRACE("content: " + test.content);
  std::ostringstream warnings;
  ListReader reader("in.csv", test.content + "\n42\n", warnings);
  double a = 7, b = 8, c = 9, next = 0;
  reader.read({{"a", a}, {"b", b}, {"c", c}});
  EXPECT_EQ(a, test.a);
  EXPECT_EQ(b, test.b);
  EXPECT_EQ(c, test.c);
  reader.read({{"next", next}});
  EXPECT_EQ(next, 42);
}

TEST(ListInputTest, SeparatorsAndTheRestOfTheLastLine) {
  // clang-format off
  const ThreeRealsCase cases[] = {
      {"1,2,3", 1, 2, 3},
      {"1 2 3", 1, 2, 3},
      {"1\t2\t3", 1, 2, 3},
      {"  1 ,  2\t,\t3  ", 1, 2, 3},
      {"1,2,3,", 1, 2, 3},
      {"1,2,3,,,", 1, 2, 3},
      {"1,2,3,4,5", 1, 2, 3},
      {"1 2 3 then a comment, with text/and a slash", 1, 2, 3},
      {"1,\n2,\n3", 1, 2, 3},
      {"1\n\n   \n2 3", 1, 2, 3},
      {"1,2,\n3", 1, 2, 3},  // a trailing comma separates; it is not an empty field
      {"1 2\n,3", 1, 2, 3},  // the end of a line is a blank, so blank-comma is one separator
  };
  // clang-format on
  for (const auto& test : cases) expect_three_reals(test);
}

TEST(ListInputTest, EmptyFieldsAndSlashKeepPreviousValues) {
  // clang-format off
  const ThreeRealsCase cases[] = {
      {",2,3", 7, 2, 3},
      {" , 2, 3", 7, 2, 3},
      {"1,,3", 1, 8, 3},
      {"1, \t ,3", 1, 8, 3},
      {"1,2,,", 1, 2, 9},
      {",,,", 7, 8, 9},
      {"1,\n,3", 1, 8, 3},  // a comma opening the line after a trailing comma
      {"1\n,3\n,4", 1, 3, 4},
      {"1,2/", 1, 2, 9},
      {"/", 7, 8, 9},
      {"1/2,3", 1, 8, 9},
      {"1,/,3", 1, 8, 9},
      {"1 / 2 3", 1, 8, 9},
      {"1\n/ 2 3", 1, 8, 9},
  };
  // clang-format on
  for (const auto& test : cases) expect_three_reals(test);
}

TEST(ListInputTest, RepeatCounts) {
  const ThreeRealsCase cases[] = {
      {"3*5", 5, 5, 5},  {"2*5,6", 5, 5, 6}, {"1,2*4", 1, 4, 4},
      {"5*2", 2, 2, 2},  {"2*,3", 7, 8, 3},  {"3*", 7, 8, 9},
      {"2* 3", 7, 8, 3}, {"1,2*", 1, 8, 9},  {"2*1.5D1\n3", 15, 15, 3},
      {"2*4/", 4, 4, 9}, {"003*1", 1, 1, 1}, {"99999999999999999999*6", 6, 6, 6},
  };
  for (const auto& test : cases) expect_three_reals(test);
}

TEST(ListInputTest, RealNumberForms) {
  struct Case {
    std::string text;
    double value;
  };
  const std::string far_zeros(1000, '0');
  const Case cases[] = {
      {"1.5D3", 1500},
      {"1.5d3", 1500},
      {"1.5E3", 1500},
      {"1.5e3", 1500},
      {"2.5e-2", 0.025},
      {"2e+2", 200},
      {"-.5", -0.5},
      {"+3.", 3},
      {"7", 7},
      {"0012.50", 12.5},
      {"0.1000000000000000055511151231257827", 0.1},
      {"1e-400", 0},  // below the smallest double: read as zero
      {"4.9e-324", 4.9e-324},
      {"1" + far_zeros + "e-1000", 1},
      {"0." + far_zeros + "1e1001", 1},
      // 2^53 + 1 lies halfway between two doubles; a nonzero digit far past the 800 digits the
      // conversion keeps must still round it up.
      {"9007199254740993." + far_zeros + "1", 9007199254740994.0},
      {"9007199254740993." + far_zeros, 9007199254740992.0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("text: " + test.text.substr(0, 60));
    std::ostringstream warnings;
    ListReader reader("in.csv", test.text, warnings);
    double value = -1;
    reader.read({{"value", value}});
    EXPECT_EQ(value, test.value);
  }
}

TEST(ListInputTest, IntegerFieldsTakeIntegralValues) {
  struct Case {
    std::string text;
    int value;
  };
  const Case cases[] = {
      {"8192", 8192},
      {"8192.0", 8192},
      {"8.192E3", 8192},
      {"8.192d3", 8192},
      {"81920e-1", 8192},
      {"+5", 5},
      {"-0", 0},
      {"0.0", 0},
      {"-2147483648", INT_MIN},
      {"2147483647", INT_MAX},
      {"2147483647.000", INT_MAX},
      {std::string(100000, '0') + "42", 42},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("text: " + test.text.substr(0, 60));
    std::ostringstream warnings;
    ListReader reader("in.csv", test.text, warnings);
    int value = -1;
    reader.read({{"value", value}});
    EXPECT_EQ(value, test.value);
  }
}

TEST(ListInputTest, IgnoredFieldsAcceptAnyNumber) {
  std::ostringstream warnings;
  ListReader reader("in.csv", "1, 0.5, 90\n2.5e0 0.25 -90\n", warnings);
  double slip = 0, rake = 0;
  reader.read({Field::ignored("index"), {"slip", slip}, {"rake", rake}});
  EXPECT_EQ(slip, 0.5);
  EXPECT_EQ(rake, 90);
  reader.read({Field::ignored("index"), {"slip", slip}, {"rake", rake}});
  EXPECT_EQ(slip, 0.25);
  EXPECT_EQ(rake, -90);
}

enum class Kind { real, integer, ignored };

TEST(ListInputTest, RejectedValuesNameLineQuantityAndToken) {
  struct Case {
    std::string text;
    Kind kind;
    std::string message;
  };
  const std::string real = "in.csv:2: cannot read the time step: ";
  const std::string integer = "in.csv:2: cannot read the number of time samples: ";
  const std::string ignored = "in.csv:2: cannot read the index of the sub-fault: ";
  const Case cases[] = {
      {"abc", Kind::real, real + "\"abc\" is not a number"},
      {"1.2.3", Kind::real, real + "\"1.2.3\" is not a number"},
      {"1e", Kind::real, real + "\"1e\" is not a number"},
      {"1e+", Kind::real, real + "\"1e+\" is not a number"},
      {"e5", Kind::real, real + "\"e5\" is not a number"},
      {".", Kind::real, real + "\".\" is not a number"},
      {"+", Kind::real, real + "\"+\" is not a number"},
      {"--1", Kind::real, real + "\"--1\" is not a number"},
      {"1.5kg", Kind::real, real + "\"1.5kg\" is not a number"},
      {"0x10", Kind::real, real + "\"0x10\" is not a number"},
      {"#DIV/0!", Kind::real, real + "\"#DIV\" is not a number"},
      {"\"1.5\"", Kind::real, real + "\"\"1.5\"\" is not a number"},
      {"2*3*4", Kind::real, real + "\"2*3*4\" is not a number"},
      {"0*5", Kind::real, real + "\"0*5\" is not a number"},
      {"-2*5", Kind::real, real + "\"-2*5\" is not a number"},
      {"*5", Kind::real, real + "\"*5\" is not a number"},
      {"1.5*2", Kind::real, real + "\"1.5*2\" is not a number"},
      {"NaN", Kind::real, real + "\"NaN\" is not a finite number"},
      {"-inf", Kind::real, real + "\"-inf\" is not a finite number"},
      {"Infinity", Kind::real, real + "\"Infinity\" is not a finite number"},
      {"nan(0x7)", Kind::real, real + "\"nan(0x7)\" is not a finite number"},
      {"1.#INF", Kind::real, real + "\"1.#INF\" is not a finite number"},
      {"-1.#IND", Kind::real, real + "\"-1.#IND\" is not a finite number"},
      {"1e999", Kind::real, real + "\"1e999\" is not a finite number"},
      {"-1.8D308", Kind::real, real + "\"-1.8D308\" is not a finite number"},
      {"2*inf", Kind::real, real + "\"2*inf\" is not a finite number"},
      {"1.5", Kind::integer, integer + "\"1.5\" is not an integer"},
      {"8192.5", Kind::integer, integer + "\"8192.5\" is not an integer"},
      {"1e-1", Kind::integer, integer + "\"1e-1\" is not an integer"},
      {"2147483646.5", Kind::integer, integer + "\"2147483646.5\" is not an integer"},
      {"abc", Kind::integer, integer + "\"abc\" is not an integer"},
      {"x*3", Kind::integer, integer + "\"x*3\" is not an integer"},
      {"2147483648", Kind::integer, integer + "\"2147483648\" is out of range"},
      {"-2147483649", Kind::integer, integer + "\"-2147483649\" is out of range"},
      {"1e10", Kind::integer, integer + "\"1e10\" is out of range"},
      {"99999999999999999999", Kind::integer, integer + "\"99999999999999999999\" is out of range"},
      {"3*2147483648", Kind::integer, integer + "\"3*2147483648\" is out of range"},
      {"nan", Kind::integer, integer + "\"nan\" is not a finite number"},
      {"1e999", Kind::integer, integer + "\"1e999\" is not a finite number"},
      {"abc", Kind::ignored, ignored + "\"abc\" is not a number"},
      {"inf", Kind::ignored, ignored + "\"inf\" is not a finite number"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("text: " + test.text);
    std::ostringstream warnings;
    ListReader reader("in.csv", "heading\n" + test.text + "\n", warnings);
    reader.skip("heading");
    double dt = 0;
    int nt = 0;
    EXPECT_EQ(error_of([&] {
                switch (test.kind) {
                  case Kind::real:
                    reader.read({{"time step", dt}});
                    break;
                  case Kind::integer:
                    reader.read({{"number of time samples", nt}});
                    break;
                  case Kind::ignored:
                    reader.read({Field::ignored("index of the sub-fault")});
                    break;
                }
              }),
              test.message);
  }
}

TEST(ListInputTest, ErrorsGiveTheLineOfTheTokenInAContinuation) {
  std::ostringstream warnings;
  ListReader reader("in.csv", "heading\r\n1\r\n\r\n\r\n2 x\r\n", warnings);
  double a = 0, b = 0, c = 0;
  reader.skip("heading");
  EXPECT_EQ(error_of([&] {
              reader.read({{"a", a}, {"b", b}, {"c", c}});
            }),
            "in.csv:5: cannot read the c: \"x\" is not a number");
}

TEST(ListInputTest, TokensInMessagesAreCutAndEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {std::string(1 << 20, 'x'), std::string(40, 'x') + "..."},
      {std::string(40, 'y'), std::string(40, 'y')},
      {"\x01\x00\x7F\xFF\xEF\xBB\xBF!"s, "\\x01\\x00\\x7F\\xFF\\xEF\\xBB\\xBF!"},
      {"\r5"s, "\\x0D5"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("shown: " + test.shown);
    std::ostringstream warnings;
    ListReader reader("in.csv", test.text, warnings);
    double value = 0;
    EXPECT_EQ(error_of([&] {
                reader.read({{"value", value}});
              }),
              "in.csv:1: cannot read the value: \"" + test.shown + "\" is not a number");
  }
}

TEST(ListInputTest, ContinuationWarnings) {
  struct Case {
    std::string content;
    std::string warnings;
  };
  const Case cases[] = {
      {"1 2 3\n", ""},
      {"1 2 3,\n", ""},
      {"1 2\n3\n", "in.csv:2: warning: line 1 ends before the c; it is read from line 2\n"},
      {"1\n2\n3\n",
       "in.csv:2: warning: line 1 ends before the b; it is read from line 2\n"
       "in.csv:3: warning: line 2 ends before the c; it is read from line 3\n"},
      {"1\n\n\n2 3\n", "in.csv:4: warning: line 1 ends before the b; it is read from line 4\n"},
      {"\n1 2 3\n", "in.csv:2: warning: line 1 ends before the a; it is read from line 2\n"},
      {"1,\n,3\n", "in.csv:2: warning: line 1 ends before the b; it is read from line 2\n"},
      {"1\n2*5\n", "in.csv:2: warning: line 1 ends before the b; it is read from line 2\n"},
      // A heading line that opens with a slash would end the read silently and shift every
      // later read by a line, so this continuation is reported too.
      {"1 2\n/ heading\n", "in.csv:2: warning: line 1 ends before the c; it is read from line 2\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("content: " + test.content);
    std::ostringstream warnings;
    ListReader reader("in.csv", test.content, warnings);
    double a = 0, b = 0, c = 0;
    reader.read({{"a", a}, {"b", b}, {"c", c}});
    EXPECT_EQ(warnings.str(), test.warnings);
  }
}

TEST(ListInputTest, SkipConsumesExactlyOneLineWhateverItHolds) {
  std::ostringstream warnings;
  ListReader reader("in.csv", "1,2,3\n/\n\n   \n\x00\xFF,\"x\n,,,\n5 6\n"s, warnings);
  for (int line = 1; line <= 6; ++line) {
    EXPECT_EQ(reader.line_number(), line);
    reader.skip("heading");
  }
  int value = 0;
  reader.read({{"value", value}});
  EXPECT_EQ(value, 5);
  EXPECT_EQ(reader.line_number(), 8);
  EXPECT_EQ(warnings.str(), "");
}

TEST(ListInputTest, EndOfFileNamesTheQuantityAndTheLastLine) {
  struct Case {
    std::string content;
    std::function<void(ListReader&)> action;
    std::string message;
  };
  const auto read_grid = [](ListReader& reader) {
    double dt = 0;
    int nt = 0;
    reader.read({{"time step", dt}, {"number of time samples", nt}});
  };
  const auto skip = [](ListReader& reader) { reader.skip("medium heading"); };
  const Case cases[] = {
      // An empty file (or one of just a byte-order mark) was once reported at a line 0.
      {"", read_grid, "in.csv: the file is empty"},
      {"", skip, "in.csv: the file is empty"},
      {"\xEF\xBB\xBF", skip, "in.csv: the file is empty"},
      {"h\n", [](ListReader& r) { r.skip("h"), r.skip("medium heading"); },
       "in.csv:1: end of file while reading the medium heading"},
      {"0.01\n", read_grid, "in.csv:1: end of file while reading the number of time samples"},
      {"0.01,\n\n  \n", read_grid,
       "in.csv:3: end of file while reading the number of time samples"},
      {"0.01 4096", [&](ListReader& r) { read_grid(r), read_grid(r); },
       "in.csv:1: end of file while reading the time step"},
      {"h\r\n0.01\r\n", [&](ListReader& r) { r.skip("h"), read_grid(r); },
       "in.csv:2: end of file while reading the number of time samples"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("content: " + test.content);
    std::ostringstream warnings;
    ListReader reader("in.csv", test.content, warnings);
    EXPECT_EQ(error_of([&] { test.action(reader); }), test.message);
  }
}

TEST(ListInputTest, SpreadsheetFile) {
  std::ostringstream warnings;
  ListReader reader("in.csv",
                    "\xEF\xBB\xBF"
                    "Delta time,Number of samples,,\r\n"
                    "0.01,4096,,,\r\n"
                    "\tMinimum period\t\r\n"
                    "0.2\t\t\r\n"
                    "\xEF\xBB\xBF"
                    "1\r\n",
                    warnings);
  double dt = 0, tmin = 0, late = 0;
  int nt = 0;
  reader.skip("heading");
  reader.read({{"time step", dt}, {"number of time samples", nt}});
  reader.skip("heading");
  reader.read({{"minimum period", tmin}});
  EXPECT_EQ(dt, 0.01);
  EXPECT_EQ(nt, 4096);
  EXPECT_EQ(tmin, 0.2);
  EXPECT_EQ(warnings.str(), "");
  // Only the file's first bytes may be a byte-order mark.
  EXPECT_EQ(error_of([&] {
              reader.read({{"late value", late}});
            }),
            "in.csv:5: cannot read the late value: \"\\xEF\\xBB\\xBF1\" is not a number");
}

TEST(ListInputTest, HugeLinesAndBinaryContent) {
  std::ostringstream warnings;
  std::string values = "1 2 ";
  for (int i = 0; i < (1 << 19); ++i) values += "3,";
  const std::string blanks(1 << 20, ' ');
  ListReader reader("in.csv",
                    values + "\n" + blanks + "42\n" + "0." + std::string(1 << 20, '0') + "1\n" +
                        "1" + std::string(1 << 20, '0') + "\n",
                    warnings);
  double a = 0, b = 0, next = 0, tiny = -1, huge = 0;
  reader.read({{"a", a}, {"b", b}});
  reader.read({{"next", next}});
  reader.read({{"tiny", tiny}});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(next, 42);
  EXPECT_EQ(tiny, 0);
  EXPECT_EQ(error_of([&] {
              reader.read({{"huge", huge}});
            }),
            "in.csv:4: cannot read the huge: \"1" + std::string(39, '0') +
                "...\" is not a finite number");

  // Every byte value, newlines included, in lines a skip or a read may meet.
  std::string binary;
  for (int round = 0; round < 4; ++round)
    for (int byte = 0; byte < 256; ++byte) binary += static_cast<char>(byte);
  ListReader junk("junk.bin", binary, warnings);
  for (int line = 1; line <= 5; ++line) {
    double value = 0;
    EXPECT_THROW(junk.read({{"value", value}}), IoError);
    junk.skip("line");
  }
  EXPECT_THROW(junk.skip("line"), IoError);
}

TEST(ListInputTest, MovedReaderKeepsItsLines) {
  // A short content is stored inside the string object, so lines kept as views would dangle.
  std::ostringstream warnings;
  ListReader original("in.csv", "1 2\n3\n", warnings);
  ListReader reader = std::move(original);
  double a = 0, b = 0, c = 0;
  reader.read({{"a", a}, {"b", b}});
  reader.read({{"c", c}});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
}

class ListInputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("list_input_test_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  std::ostringstream warnings;
};

TEST_F(ListInputFileTest, ReadsTheFileAndNamesItAsTyped) {
  std::ofstream(folder / "grid.csv") << "dt,nt\r\n0.01,x\r\n";
  ListReader reader = ListReader::open("grid.csv", (folder / "grid.csv").string(), warnings);
  double dt = 0;
  int nt = 0;
  reader.skip("heading");
  EXPECT_EQ(error_of([&] {
              reader.read({{"time step", dt}, {"number of time samples", nt}});
            }),
            "grid.csv:2: cannot read the number of time samples: \"x\" is not an integer");
  EXPECT_EQ(dt, 0.01);
}

TEST_F(ListInputFileTest, UnopenableFiles) {
  std::filesystem::create_directory(folder / "folder.csv");
  EXPECT_EQ(error_of([&] {
              ListReader::open("missing.csv", (folder / "missing.csv").string(), warnings);
            }),
            "missing.csv: cannot open the input file: No such file or directory");
  EXPECT_EQ(
      error_of([&] { ListReader::open("folder.csv", (folder / "folder.csv").string(), warnings); }),
      "folder.csv: cannot open the input file: Is a directory");
}

}  // namespace
}  // namespace duvore::fmtio
