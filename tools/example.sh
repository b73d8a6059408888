#!/usr/bin/env bash
# Builds duvore2013 and its companion duvore-wave, runs the program on the shipped example in
# the folder run/ (created if needed), then turns its result file into time histories,
# intensity measures and plots in run/wave/. The high-pass corner 0.2 Hz is the lowest round one
# at which every point of the example starts at rest: the precursor of a lower zero-phase corner
# reaches before the first arrivals, 2 to 3 s into the record (docs/wave.md, "Records that start
# at rest"); without a high-pass, displacement keeps the record's lowest harmonics.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDUVORE_WAVE=ON >/dev/null
cmake --build build -j2 --target duvore2013 duvore-wave
mkdir -p run
cp examples/varnak2x-in.csv run/
(cd run && echo varnak2x-in.csv | ../build/duvore2013)
build/duvore-wave run/grfault.axyz --highpass 0.2
