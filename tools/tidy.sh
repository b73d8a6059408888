#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of the project, from the
# compile database of a configured build folder (default build); fails on any finding.
#   bash tools/tidy.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tools/tidy.sh: no $build/compile_commands.json (configure the build first)" >&2
  exit 2
fi
run-clang-tidy -p "$build" -quiet -j 2 "$PWD/(src|tests|bench)/.*\\.cpp\$" >"$build/tidy.log" 2>&1 ||
  { grep -E "(warning|error):" "$build/tidy.log" | sort -u >&2; echo "tools/tidy.sh: findings above" >&2; exit 1; }
echo "clang-tidy: no findings"
