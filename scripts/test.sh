#!/usr/bin/env bash
# Builds everything with warnings as errors and the address, leak and undefined-behaviour
# checkers, then runs every test (unit tests and the flows) under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)" "$@"
