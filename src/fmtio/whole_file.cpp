#include "fmtio/whole_file.h"

#include <fstream>
#include <sstream>

namespace duvore::fmtio {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace duvore::fmtio
