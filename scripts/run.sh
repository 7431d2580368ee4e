#!/usr/bin/env bash
# Builds the app and opens it in a window. Extra arguments go to the app (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target orvalo
exec build/default/app/orvalo "$@"
