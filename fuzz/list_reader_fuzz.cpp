// Feeds arbitrary bytes to the list-directed reader through a fixed sequence of reads and
// skips of every field kind. Beyond the sanitizers, it checks what a reader's user relies on:
// every real it stores is finite, every failure is an IoError that names the file and a line,
// and every read moves on by at least one line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fmtio/io_error.h"
#include "fmtio/list_input.h"

namespace {

using duvore::fmtio::Field;
using duvore::fmtio::IoError;
using duvore::fmtio::ListReader;

void require(bool condition) {
  if (!condition) std::abort();
}

void require_finite(std::initializer_list<double> values) {
  for (const double v : values) require(std::isfinite(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream warnings;
  ListReader in("fuzz.csv", std::string(reinterpret_cast<const char*>(data), size), warnings);
  int n1 = 0, n2 = 0, n3 = 0;
  double r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0;
  try {
    // Every read consumes at least one line, so the loop ends with the file.
    for (;;) {
      const int before = in.line_number();
      in.skip("heading");
      in.read({Field("step", r1), Field("count", n1)});
      in.read({Field("period", r2)});
      in.read({Field::ignored("index"), Field("slip", r3), Field("rake", r4), Field("drop", r5),
               Field("fc", r6), Field("fmax", r1), Field("power", r2)});
      in.read({Field("first", n1), Field("second", n2), Field("third", n3)});
      in.read({Field("x", r3), Field::ignored("any"), Field("n", n2)});
      require_finite({r1, r2, r3, r4, r5, r6});
      require(in.line_number() >= before + 6);
    }
  } catch (const IoError& error) {
    require(std::string(error.what()).rfind("fuzz.csv:", 0) == 0);
  }
  require_finite({r1, r2, r3, r4, r5, r6});
  return 0;
}
