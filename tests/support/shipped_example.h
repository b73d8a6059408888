// The shipped example on a shorter grid, and a folder of it that the tests of a suite share with
// the files of one reference run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace duvore::testing {

// The shipped example's input file with its 4096 samples of 0.01 s cut to `samples`, so that a
// run takes a moment.
inline std::string shipped_example(int samples) {
  std::string input =
      read_file(std::filesystem::path(DUVORE_SOURCE_DIR) / "examples" / "varnak2x-in.csv");
  const std::size_t grid = input.find("0.01,4096");
  if (grid == std::string::npos)
    ADD_FAILURE() << "the shipped example has no line \"0.01,4096\"";
  else
    input.replace(grid, 9, "0.01," + std::to_string(samples));
  return input;
}

// Every regular file under `dir`, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> folder_contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), dir).string()] = read_file(e.path());
  return files;
}

// A folder the tests of a suite share: the shipped example on `samples` samples as in.csv, a
// sites table as sites.csv, and the files of one reference run, which the other runs of the
// suite must give byte for byte.
class ReferenceStudy {
 public:
  ReferenceStudy(int samples, const std::string& sites) {
    write_file(folder_ / "in.csv", shipped_example(samples));
    write_file(folder_ / "sites.csv", sites);
  }
  const std::filesystem::path& dir() const { return folder_.path(); }
  std::filesystem::path path(const std::string& name) const { return folder_ / name; }

  // The files of the output folder `out` become the reference.
  void keep_reference(const std::string& out) { reference_ = folder_contents(path(out)); }
  const std::map<std::string, std::string>& reference() const { return reference_; }

  // The output folder `out` holds the reference's files, byte for byte, and no others.
  void expect_reference(const std::string& out) const {
    const auto files = folder_contents(path(out));
    ASSERT_EQ(files.size(), reference_.size()) << out;
    for (const auto& [name, bytes] : reference_) {
      const auto it = files.find(name);
      ASSERT_NE(it, files.end()) << out << " lacks " << name;
      EXPECT_TRUE(it->second == bytes) << out << "/" << name << " differs from the reference";
    }
  }

 private:
  TempFolder folder_;
  std::map<std::string, std::string> reference_;
};

}  // namespace duvore::testing
