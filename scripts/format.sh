#!/usr/bin/env bash
# Formats the project's C++ files with clang-format and the root .clang-format, in place.
# With --check it changes nothing and fails, naming each file, when one differs from what
# clang-format makes of it: the test command's first check. The files are the ones git
# tracks (every file below the checkout outside build/ when it is not a git checkout).
# The format is that of Debian's clang-format 14; another version may format differently.
set -euo pipefail
cd "$(dirname "$0")/.."

files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.hpp' '*.h' '*.cc'
  else
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print0
  fi
}

if [ "${1:-}" = --check ]; then
  differ=()
  while IFS= read -r -d '' f; do
    clang-format --style=file "$f" | cmp -s - "$f" || differ+=("$f")
  done < <(files)
  if [ ${#differ[@]} -gt 0 ]; then
    printf 'format: %s differs from what clang-format makes of it\n' "${differ[@]}" >&2
    echo "format: run scripts/format.sh, look at the change, and commit it" >&2
    exit 1
  fi
  echo "format: every C++ file is as clang-format makes it"
else
  files | xargs -0 -r clang-format --style=file -i
fi
