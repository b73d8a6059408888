#!/usr/bin/env bash
# Runs each fuzz target (the list-directed reader, whole runs, duvore-ensemble's sites file,
# the options of duvore-ensemble and duvore-wave) for a bounded time (seconds, default 60) from
# the checked-in seed corpus. New corpus entries go to a scratch folder, so the checked-in corpus stays small;
# findings (crash-*, timeout-*, leak-*, oom-*) go to fuzz-out/findings/ and fail the script.
#   bash fuzz/run.sh [seconds] [build folder, default build-fuzz] [more libFuzzer options]
# e.g. -fork=2 -ignore_crashes=1 goes on after a finding and collects every one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
extra=("${@:3}")
findings=fuzz-out/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in list_reader run sites options; do
  binary="$build/fuzz_$target"
  [[ -x $binary ]] || binary=$(find "$build" -name "fuzz_$target" -type f -perm -u+x | head -n1)
  if [[ ! -x $binary ]]; then
    echo "fuzz/run.sh: no fuzz_$target in $build (configure with clang and DUVORE_FUZZ=ON)" >&2
    exit 2
  fi
  mkdir -p "$scratch/$target"
  echo "== fuzz_$target for $seconds s"
  # A run that takes 10 s is a hang: the fuzz target leaves out inputs with large grids.
  if ! OMP_NUM_THREADS=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" ${extra[@]+"${extra[@]}"} \
      "$scratch/$target" "fuzz/corpus/$target"; then
    echo "fuzz/run.sh: fuzz_$target found a fault; see $findings/" >&2
    status=1
  fi
done
exit $status
