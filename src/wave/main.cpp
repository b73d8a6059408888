#include <iostream>
#include <string>
#include <vector>

#include "fmtio/failure.h"
#include "wave/app.h"

int main(int argc, char** argv) {
  using namespace duvore::wave;
  try {
    const Options options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << usage_text();
      return static_cast<int>(duvore::ExitStatus::success);
    }
    run_wave(options, std::cout, std::cerr);
    return static_cast<int>(duvore::ExitStatus::success);
  } catch (const duvore::Failure& f) {
    return static_cast<int>(duvore::report_failure("duvore-wave", f, std::cerr));
  }
}
