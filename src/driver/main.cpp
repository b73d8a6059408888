#include <iostream>

#include "driver/run.h"

int main() {
  std::ios::sync_with_stdio(false);
  duvore::RunContext ctx(duvore::Console{std::cin, std::cout, std::cerr}, ".");
  return static_cast<int>(duvore::run(ctx));
}
