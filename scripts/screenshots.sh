#!/usr/bin/env bash
# Regenerates the README's pictures of every screen from docs/screenshots.yaml.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target orvalo
build/default/app/orvalo flow docs/screenshots.yaml
echo "wrote docs/screenshots/*.png"
