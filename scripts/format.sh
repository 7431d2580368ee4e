#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format (.clang-format). With --check,
# changes nothing and fails, naming the files, when one is not formatted (a test runs this).
#   bash scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ "${1:-}" == --check ]]; then
  unformatted=()
  for file in "${files[@]}"; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
  done
  ((${#unformatted[@]} == 0)) && exit 0
  printf 'format: not formatted: %s\n' "${unformatted[@]}" >&2
  echo "format: run bash scripts/format.sh" >&2
  exit 1
fi
clang-format -i "${files[@]}"
