#!/usr/bin/env bash
# cppcheck over the program's own sources. cppcheck 2.10 cannot read identifiers outside
# ASCII, and the windows' controls are named in Chinese; files it cannot parse for that
# reason are listed and left to clang-tidy, which reads them. Fails on any other finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t sources < <(git ls-files 'app/*.cpp' 'shell/*.cpp' 'capture/*.cpp' 'editor/*.cpp' \
    'output/*.cpp' 'windows/*.cpp' 'state/*.cpp' 'platform/*.cpp')
# Control and window references are three words of names, passed by value as the handles
# they stand for; cppcheck would have each taken by reference.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
    -j"$(nproc)" -I . --suppress=missingIncludeSystem --suppress=passedByValue \
    --template='{file}:{line}: {severity}: {message} [{id}]' "${sources[@]}" 2>"$report" || true
unreadable=$(grep -c 'Neither unicode nor extended ascii is supported' "$report" || true)
findings=$(grep -v 'Neither unicode nor extended ascii is supported' "$report" | grep -c ': ' || true)
if ((findings > 0)); then
    grep -v 'Neither unicode nor extended ascii is supported' "$report" >&2
    echo "cppcheck: $findings findings" >&2
    exit 1
fi
echo "cppcheck: 0 findings in ${#sources[@]} files ($unreadable not parsed: identifiers outside ASCII)"
