#!/usr/bin/env bash
# Builds and tests the program three ways, each in its own build folder:
#   build/       Release: unit tests and end-to-end tests
#   build-asan/  unit tests under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
#   build-fuzz/  fuzz targets (clang, libFuzzer), each run for a bounded time
# Unit tests run on Qt's offscreen platform and end-to-end tests start their own
# Xvfb, so no DISPLAY is needed here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
stage() { printf '\n==== %s\n' "$*"; }

stage "Release build"
bash scripts/build.sh test

stage "Static analysis (clang-tidy, cppcheck)"
bash scripts/static_analysis.sh build
bash scripts/cppcheck.sh

stage "Sanitizer build (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANYING_SANITIZE=ON
cmake --build build-asan

stage "Fuzz build (build-fuzz)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANYING_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz

stage "Fuzz targets"
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
cat build-fuzz/fuzz/runs/*/summary

stage "Unit tests under the sanitizers"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

stage "Unit tests"
ctest --test-dir build --output-on-failure -j"$jobs" -LE e2e

# Each end-to-end test runs an X server, a window manager, the program and ImageMagick:
# one per two cores keeps their waits on conditions within their deadlines. A test that
# fails is run once more and reported with both runs, so a machine busy with other work
# does not fail the suite, while a fault that shows every time still does.
stage "End-to-end tests"
ctest --test-dir build --output-on-failure -j"$(((jobs + 1) / 2))" -L e2e --repeat until-pass:2
