#!/usr/bin/env bash
# Installs what building and running the app needs, builds the app with what `cmake --install
# build/default` lays out, and opens it in a window. Extra arguments go to the app (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake --preset default >/dev/null
[[ -x build/default/app/orvalo ]] ||
  echo "run: building the app; the first build takes minutes (README.md: What the first run takes)"
cmake --build --preset default -j "$(nproc)" --target installation
exec build/default/app/orvalo "$@"
