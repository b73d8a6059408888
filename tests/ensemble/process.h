// Running the built programs as a user would, for the ensemble's tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace duvore::ensemble::testing {

namespace fs = std::filesystem;
using duvore::testing::read_file;
using duvore::testing::TempFolder;
using duvore::testing::write_file;

struct Outcome {
  int status = -1;  // exit status, or -1 when ended by a signal
  std::string out, err;
};

// Runs `command` (a shell command line) in `folder`, capturing its output.
inline Outcome run_in(const fs::path& folder, const std::string& command) {
  const std::string line =
      "cd '" + folder.string() + "' && " + command + " >stdout.txt 2>stderr.txt";
  const int raw = std::system(line.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / "stdout.txt"),
          read_file(folder / "stderr.txt")};
}

inline std::string ensemble_command(const std::string& args) {
  return "'" DUVORE_ENSEMBLE_EXECUTABLE "' " + args;
}

#ifdef DUVORE_MPIEXEC
// mpirun with `ranks` processes, oversubscribed (the tests run on machines with fewer cores),
// allowed as root where the tests run as root.
inline std::string mpi_command(int ranks, const std::string& args) {
  std::string c = "'" DUVORE_MPIEXEC "' --oversubscribe ";
  if (::geteuid() == 0) c += "--allow-run-as-root ";
  return c + "-np " + std::to_string(ranks) + " " + ensemble_command(args);
}
#endif

// Every regular file under `dir`, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> folder_contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_file(e.path());
  return files;
}

// Data rows of a CSV table, without its "# " lines, split at commas.
inline std::vector<std::vector<std::string>> csv_rows(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace duvore::ensemble::testing
