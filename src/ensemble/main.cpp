#include <iostream>
#include <string>
#include <vector>

#include "ensemble/comm.h"
#include "ensemble/driver.h"
#include "fmtio/output_file.h"
#include "fmtio/printable.h"

int main(int argc, char** argv) {
  using namespace duvore::ensemble;
  std::ios::sync_with_stdio(false);
  Comm comm(&argc, &argv);
  Options options;
  try {
    options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Failure& f) {
    if (comm.rank() == 0)
      std::cerr << "duvore-ensemble: " << duvore::fmtio::printable(f.what(), true)
                << "\n(duvore-ensemble --help lists the options)\n";
    return static_cast<int>(f.status);
  }
  if (options.help) {
    if (comm.rank() == 0) std::cout << usage_text;
    return 0;
  }
  duvore::fmtio::remove_temporaries_on_signals();
  return static_cast<int>(run_ensemble(options, comm, std::cout, std::cerr));
}
