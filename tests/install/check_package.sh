#!/usr/bin/env bash
# Checks a built Debian package: lintian finds no error and no warning, its AppStream metadata
# and desktop entry are valid, its control fields name the libraries it needs, and the program
# unpacked from it runs a flow and is read and driven through AT-SPI in a window, as a screen
# reader would (tests/window/atspi.sh).
set -euo pipefail
package="$1"
source="$(cd "$(dirname "$0")/../.." && pwd)"
bash "$source/scripts/install-deps.sh" package-checks
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

depends="$(dpkg-deb --field "$package" Depends)"
for library in libicu libcairo2 libpango libx11-6 libxext6 libxrandr2 librsvg2 libpugixml libyaml-cpp; do
  [[ "$depends" == *"$library"* ]] || { echo "package: Depends lacks $library: $depends" >&2; exit 1; }
done
[[ "$(dpkg-deb --field "$package" Package)" == orvalo ]]

lintian --fail-on error,warning --display-info "$package"
dpkg-deb --extract "$package" "$work/root"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$work/root/usr/share/applications/orvalo.desktop"
cd "$work"
unset ORVALO_RESOURCES
"$work/root/usr/bin/orvalo" --version
"$work/root/usr/bin/orvalo" flow --output "$work/pictures" "$source/tests/flows/launch.yaml"
bash "$source/tests/window/atspi.sh" "$work/root/usr/bin/orvalo"
echo "package: $(basename "$package") passes lintian, depends on its libraries and its program runs a flow" \
  "and is driven through AT-SPI"
