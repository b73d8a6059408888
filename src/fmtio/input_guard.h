// Outputs that would replace inputs: a run refuses, before it computes anything, an output
// folder in which one of its outputs is one of its input files. Files are compared as files
// (device and inode, std::filesystem::equivalent), not by name, so that another spelling of
// the path, a symbolic link or a hard link is caught as well.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace duvore::fmtio {

struct Replacement {
  std::string output;  // the output's path, dir / name
  std::string input;   // the input as given
};

// The first input (in the order given) that writing any of `outputs` (file names) into `dir`
// would replace: dir / name exists and is the same file as the input. Inputs that do not
// exist are passed over (their own readers say so).
std::optional<Replacement> replaced_input(const std::filesystem::path& dir,
                                          std::span<const std::string> outputs,
                                          std::span<const std::string> inputs);

// Whether `path` is the same file as `other`, both existing; false where either cannot be
// examined.
bool same_file(const std::filesystem::path& path, const std::filesystem::path& other);

}  // namespace duvore::fmtio
