#include "fmtio/failure.h"

#include <ostream>

#include "fmtio/printable.h"

namespace duvore {

ExitStatus report_failure(std::string_view program, const Failure& f, std::ostream& err) {
  err << program << ": " << fmtio::printable(f.what(), true) << "\n";
  if (f.usage) err << "(" << program << " --help lists the options)\n";
  return f.status;
}

}  // namespace duvore
