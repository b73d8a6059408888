// Feeds arbitrary bytes to duvore-ensemble's sites file reader. Beyond the sanitizers, it checks
// what the tables and the terminal rely on: every site read has a name that is not empty, holds
// no quote, comma or control character and is unique, finite coordinates and a positive vs30;
// every failure is an input Failure that names the file and a line, and whose message holds no
// control character (a file's bytes never reach the terminal raw).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "ensemble/sites.h"
#include "fmtio/failure.h"
#include "fmtio/printable.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duvore::ensemble;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const std::vector<Site> sites = read_sites(in, "sites.csv");
    require(!sites.empty());
    std::set<std::string> names;
    for (const Site& s : sites) {
      require(!s.name.empty());
      require(s.name.find_first_of("\",") == std::string::npos);
      require(!duvore::fmtio::has_control_character(s.name));
      require(names.insert(s.name).second);
      require(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
      if (s.vs30) require(std::isfinite(*s.vs30) && *s.vs30 > 0);
    }
  } catch (const duvore::Failure& f) {
    const std::string message = f.what();
    require(f.status == duvore::ExitStatus::input);
    require(message.rfind("sites.csv:", 0) == 0);
    require(!duvore::fmtio::has_control_character(message));
  }
  return 0;
}
