// Running the built programs as a user would, for the ensemble's tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/command.h"
#include "support/shipped_example.h"
#include "support/temp_folder.h"

namespace duvore::ensemble::testing {

namespace fs = std::filesystem;
using duvore::testing::csv_rows;
using duvore::testing::folder_contents;
using duvore::testing::Outcome;
using duvore::testing::read_file;
using duvore::testing::ReferenceStudy;
using duvore::testing::run_in;
using duvore::testing::shipped_example;
using duvore::testing::TempFolder;
using duvore::testing::write_file;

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

}  // namespace duvore::ensemble::testing
