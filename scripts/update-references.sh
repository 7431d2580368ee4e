#!/usr/bin/env bash
# Writes the reference pictures that tests/flows/reference_screens.yaml compares the screens with.
# Run it after a change that is meant to alter the pictures, then look at every one you commit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target orvalo
build/default/app/orvalo flow --update-references tests/flows/reference_screens.yaml
echo "wrote tests/flows/reference/*.png"
