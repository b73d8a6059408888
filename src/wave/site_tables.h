// The generic site amplification tables shipped with the tool (data/site/*.csv, built into the
// program), which --site accepts by name beside a file of the user's.
#pragma once

#include <span>
#include <string_view>

namespace duvore::wave {

struct BuiltinSiteTable {
  const char* name;  // what --site takes
  double vs30;       // m/s, of the generic profile
  const char* file;  // the data file it was built from, relative to the project
  const char* text;  // its contents
};

// Defined in a file that the build generates from the data files.
std::span<const BuiltinSiteTable> builtin_site_tables();

// The table of that name, or nullptr.
const BuiltinSiteTable* find_builtin_site_table(std::string_view name);

}  // namespace duvore::wave
