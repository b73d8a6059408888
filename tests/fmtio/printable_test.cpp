// User text in messages: control characters spelled out, everything else as it is.
#include "fmtio/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace duvore::fmtio {
namespace {

TEST(Printable, SpellsOutControlCharactersOnly) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    bool keep_newlines;
    std::string printed;
  } cases[] = {
      {"A site", false, "A site"},
      {"caf\xC3\xA9 \\path", false, "caf\xC3\xA9 \\path"},  // UTF-8 and backslashes as they are
      {"A\rB", false, "A\\rB"},
      {"A\tB\nC", false, "A\\tB\\nC"},
      {"\x1B[31mred", false, "\\x1B[31mred"},
      {"nul\0byte"s, false, "nul\\x00byte"},
      {"del\x7F", false, "del\\x7F"},
      {"line 1\nline \x1B 2", true, "line 1\nline \\x1B 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.text, c.keep_newlines), c.printed) << c.printed;
    EXPECT_EQ(has_control_character(c.text),
              c.text != c.printed || c.text.find('\n') != std::string::npos)
        << c.printed;
  }
}

}  // namespace
}  // namespace duvore::fmtio
