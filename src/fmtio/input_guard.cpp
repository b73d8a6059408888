#include "fmtio/input_guard.h"

#include <system_error>

namespace duvore::fmtio {

namespace fs = std::filesystem;

bool same_file(const fs::path& path, const fs::path& other) {
  std::error_code ec;
  if (!fs::exists(path, ec) || !fs::exists(other, ec)) return false;
  const bool same = fs::equivalent(path, other, ec);
  return !ec && same;
}

std::optional<Replacement> replaced_input(const fs::path& dir, std::span<const std::string> outputs,
                                          std::span<const std::string> inputs) {
  for (const std::string& input : inputs) {
    if (input.empty()) continue;
    for (const std::string& name : outputs)
      if (same_file(dir / name, input)) return Replacement{(dir / name).string(), input};
  }
  return std::nullopt;
}

}  // namespace duvore::fmtio
