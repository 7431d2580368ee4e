#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format (.clang-format). With --check,
# changes nothing and fails, naming the files, when one is not formatted (a test runs this).
#   bash scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ "${1:-}" == --check ]]; then
  # In batches on every core; clang-format names each file it would change in its warnings.
  unformatted=$(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run -Werror 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u || true)
  [[ -z "$unformatted" ]] && exit 0
  printf 'format: not formatted: %s\n' $unformatted >&2
  echo "format: run bash scripts/format.sh" >&2
  exit 1
fi
clang-format -i "${files[@]}"
