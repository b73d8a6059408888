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
  } catch (const duvore::Failure& f) {
    std::ostream no_messages(nullptr);
    return static_cast<int>(
        duvore::report_failure("duvore-ensemble", f, comm.rank() == 0 ? std::cerr : no_messages));
  }
  if (options.help) {
    if (comm.rank() == 0) std::cout << usage_text();
    return 0;
  }
  duvore::fmtio::remove_temporaries_on_signals();
  return static_cast<int>(run_ensemble(options, comm, std::cout, std::cerr));
}
