#!/usr/bin/env bash
# Checks a built Debian package: its control fields name the libraries it needs, and the program
# unpacked from it runs a flow.
set -euo pipefail
package="$1"
source="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

depends="$(dpkg-deb --field "$package" Depends)"
for library in libicu libcairo2 libpango libx11-6 libxext6 libxrandr2 librsvg2 libpugixml libyaml-cpp; do
  [[ "$depends" == *"$library"* ]] || { echo "package: Depends lacks $library: $depends" >&2; exit 1; }
done
[[ "$(dpkg-deb --field "$package" Package)" == orvalo ]]

dpkg-deb --extract "$package" "$work/root"
cd "$work"
unset ORVALO_RESOURCES
"$work/root/usr/bin/orvalo" --version
"$work/root/usr/bin/orvalo" flow "$source/tests/flows/launch.yaml"
echo "package: $(basename "$package") depends on its libraries and its program runs a flow"
