#include <iostream>
#include <string>
#include <vector>

#include "wave/app.h"

int main(int argc, char** argv) {
  using namespace duvore::wave;
  try {
    const Options options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    run_wave(options, std::cout);
    return static_cast<int>(WaveExit::success);
  } catch (const WaveError&) {
    return static_cast<int>(report_failure(std::cerr));
  }
}
