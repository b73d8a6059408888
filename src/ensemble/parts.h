// The result of a finished task, kept under DIR/parts until the outputs are written: a binary
// file of the task's intensity measures, committed atomically (written under a temporary name
// and renamed), so that a file under its final name is always complete.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ensemble/plan.h"

namespace duvore::ensemble {

// The file of a task, named by its realization, first site and number of sites, so that a
// rerun with another --block recognises none of the other blocking's files.
std::filesystem::path part_path(const std::filesystem::path& parts_dir, const Task& task);

// Writes the values (count sites x columns, site by site) with a header naming the task and a
// checksum. Throws Failure (failed) naming the file when it cannot be written.
void write_part(const std::filesystem::path& parts_dir, const Task& task, int columns,
                std::span<const double> values);

// The values of a task's file, or nothing when the file is missing, belongs to another task
// or another layout, or fails its checksum.
std::optional<std::vector<double>> read_part(const std::filesystem::path& parts_dir,
                                             const Task& task, int columns);

}  // namespace duvore::ensemble
