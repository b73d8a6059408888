// The result of a finished task, kept under DIR/parts until the outputs are written: a binary
// file of the task's intensity measures, committed atomically (written under a temporary name
// and renamed), so that a file under its final name is always complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/plan.h"

namespace duvore::ensemble {

// The file of a task, named by its realization, first site and number of sites, so that a
// rerun with another --block recognises none of the other blocking's files.
std::filesystem::path part_path(const std::filesystem::path& parts_dir, const Task& task);

// The key of a run in its part files: a 64-bit digest of its description (run.json, which
// names the build's version and source revision), so that a part of another run or another
// build is never read as this one's.
std::uint64_t run_key(std::string_view run_description);

// Writes the values (count sites x columns, site by site) with a header naming the task and the
// run's key, and a checksum. Throws Failure (failed) naming the file when it cannot be written.
void write_part(const std::filesystem::path& parts_dir, const Task& task, int columns,
                std::span<const double> values, std::uint64_t key = 0);

// The values of a task's file, or nothing when the file is missing, belongs to another task,
// another run (key) or another layout, or fails its checksum.
std::optional<std::vector<double>> read_part(const std::filesystem::path& parts_dir,
                                             const Task& task, int columns, std::uint64_t key = 0);

}  // namespace duvore::ensemble
