// A rough count of the elementary steps a run on an input file would take, read with the
// program's own list-directed reader in the layout of the input file, so that the fuzzer can
// leave out inputs that would only be slow. An input the scan cannot read through ends its run
// early in the program as well, at the same read or before it, and counts as cheap.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "fmtio/io_error.h"
#include "fmtio/list_input.h"

namespace duvore::fuzz {

struct Scan {
  double work = 0;
  // A sub-fault with zero slip whose corner frequency may come out non-positive or
  // non-finite, or whose fmax is not positive: its source functions are not finite.
  bool odd_still_subfault = false;
};

inline Scan scan_input(const std::string& bytes) {
  Scan scan;
  using fmtio::Field;
  std::ostringstream warnings;
  fmtio::ListReader in("scan", bytes, warnings);
  double real = 0;
  int nt = 0, nl = 0, nw = 0, niter = 0, nob = 0, integer = 0;
  try {
    in.skip("");
    in.skip("");
    in.read({Field("", real), Field("", nt)});
    in.skip("");
    in.read({Field("", real)});
    in.skip("");
    in.skip("");
    in.read({Field("", real), Field("", real), Field("", real), Field("", real), Field("", real),
             Field("", real), Field("", real)});
    in.skip("");
    in.skip("");
    in.read({Field("", real), Field("", real), Field("", nl), Field("", nw), Field("", integer)});
    // Counts the program refuses stop it before any work.
    if (nl < 1 || nw < 1 || static_cast<long long>(nl) * nw > 203) return scan;
    if (nt < 2 || nt > 8192) return scan;
    in.skip("");
    in.read({Field("", real), Field("", real), Field("", real), Field("", real), Field("", real),
             Field("", integer)});
    for (int i = 0; i < 2; ++i) {
      in.skip("");
      in.read({Field("", real), Field("", real), Field("", real)});
    }
    in.skip("");
    double slip = 0, sdrop = 0, fc = 0, fmax = 0;
    for (int k = 0; k < nl * nw; ++k) {
      in.read({Field::ignored(""), Field("", slip), Field("", real), Field("", sdrop),
               Field("", fc), Field("", fmax), Field("", real)});
      if (slip == 0 && (sdrop != 0 || !(fc > 0) || !(fmax > 0))) scan.odd_still_subfault = true;
    }
    in.skip("");
    in.skip("");
    in.read({Field("", real), Field("", niter), Field("", integer)});
    // Transient corners, F-function, model choices, sign flag; then the observation count.
    const Field any = Field::ignored("");
    for (const std::initializer_list<Field> fields :
         {std::initializer_list<Field>{any, any}, {any, any}, {any, any, any, any}, {any}}) {
      in.skip("");
      in.skip("");
      in.read(fields);
    }
    in.skip("");
    in.skip("");
    in.read({Field("", nob)});
  } catch (const fmtio::IoError&) {
    return scan;
  }
  const double nf = static_cast<double>(nl) * nw;
  // Each sub-fault's two source functions take niter + 2 transforms of nt samples; the
  // synthesis takes nt / 2 frequencies for every sub-fault and observation point.
  scan.work = nt * std::log2(nt) * nf * (std::max(niter, 0) + 2.0) +
              nt / 2.0 * nf * std::clamp(nob, 0, 51) * 20;
  return scan;
}

}  // namespace duvore::fuzz
