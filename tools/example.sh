#!/usr/bin/env bash
# Builds duvore2013 and runs it on the shipped example in the folder run/ (created if needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target duvore2013
mkdir -p run
cp examples/varnak2x-in.csv run/
cd run
echo varnak2x-in.csv | ../build/duvore2013
