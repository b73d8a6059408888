// A file read whole, as bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace duvore::fmtio {

// The file's bytes, or nullopt when it cannot be opened.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace duvore::fmtio
