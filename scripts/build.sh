#!/usr/bin/env bash
# Installs what is missing and builds into build/ (Release): "run" the program alone,
# "test" (the default) the program with its tests and benchmarks.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-test}
bash scripts/setup.sh "$mode"
if [[ $mode == run ]]; then
    # The tests and benchmarks need packages that running does not.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    cmake --build build --target lanying
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
    cmake --build build
fi
