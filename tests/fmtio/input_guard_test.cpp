// Outputs that would replace inputs are found as files, whatever the paths say.
#include "fmtio/input_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace duvore::fmtio {
namespace {

namespace fs = std::filesystem;
using duvore::testing::TempFolder;
using duvore::testing::write_file;

TEST(InputGuard, FindsAnInputUnderAnyOfItsNames) {
  const TempFolder t;
  fs::create_directory(t / "run");
  fs::create_directory(t / "other");
  write_file(t / "run" / "sites.csv", "name,x,y,z\n");
  write_file(t / "other" / "sites.csv", "name,x,y,z\n");
  fs::create_directory_symlink(t / "run", t / "link");
  fs::create_hard_link(t / "run" / "sites.csv", t / "run" / "copy.csv");
  const std::vector<std::string> outputs = {"sites.csv", "statistics.csv"};
  const std::string input = (t / "run" / "sites.csv").string();
  const struct {
    fs::path dir;
    std::vector<std::string> outputs;
    std::string input;
    bool replaced;
  } cases[] = {
      {t / "run", outputs, input, true},
      {t / "other" / ".." / "run", outputs, input, true},  // another spelling of the folder
      {t / "link", outputs, input, true},                  // a symbolic link to it
      {t / "run", {"copy.csv"}, input, true},              // a hard link under an output's name
      {t / "other", outputs, input, false},                // same name, another file
      {t / "run", {"statistics.csv"}, input, false},       // an output that does not exist yet
      {t / "run", outputs, (t / "run" / "absent.csv").string(), false},
      {t / "new-folder", outputs, input, false},
  };
  for (const auto& c : cases) {
    const auto r = replaced_input(c.dir, c.outputs, std::vector<std::string>{"", c.input});
    EXPECT_EQ(r.has_value(), c.replaced) << c.dir << " " << c.input;
    if (r) {
      EXPECT_EQ(r->input, c.input);
    }
  }
}

}  // namespace
}  // namespace duvore::fmtio
