#!/usr/bin/env bash
# Draws the README's pictures of every screen from docs/screenshots.yaml into docs/screenshots/.
# The test pictures.readme fails while the pictures there differ from what the app draws.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target orvalo
drawn="$(mktemp -d)"
trap 'rm -rf "$drawn"' EXIT
build/default/app/orvalo flow --output "$drawn" docs/screenshots.yaml
cp "$drawn"/screenshots/*.png docs/screenshots/
echo "wrote docs/screenshots/*.png"
