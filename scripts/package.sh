#!/usr/bin/env bash
# Builds the Debian package from an optimised build: build/release/orvalo_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack -G DEB >/dev/null)
ls build/release/orvalo_*.deb
