#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over the program's own sources, as the Release
# build compiles them. Fails on any finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build}
[[ -f $build/compile_commands.json ]] || { echo "no $build/compile_commands.json: build first" >&2; exit 1; }
mapfile -t sources < <(git ls-files 'app/*.cpp' 'shell/*.cpp' 'capture/*.cpp' 'editor/*.cpp' \
    'output/*.cpp' 'windows/*.cpp' 'state/*.cpp' 'platform/*.cpp')
report=$build/clang-tidy.txt
printf '%s\n' "${sources[@]}" | xargs -n4 -P"$(nproc)" clang-tidy -p "$build" --quiet \
    >"$report" 2>/dev/null || true
findings=$(grep -c 'warning:\|error:' "$report" || true)
if ((findings > 0)); then
    grep -A3 'warning:\|error:' "$report" >&2
    echo "clang-tidy: $findings findings in ${#sources[@]} files" >&2
    exit 1
fi
echo "clang-tidy: 0 findings in ${#sources[@]} files"
