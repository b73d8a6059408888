#include <iostream>

#include "driver/run.h"
#include "fmtio/output_file.h"

int main() {
  std::ios::sync_with_stdio(false);
  duvore::fmtio::remove_temporaries_on_signals();
  duvore::RunContext ctx(duvore::Console{std::cin, std::cout, std::cerr}, ".");
  return static_cast<int>(duvore::run(ctx));
}
