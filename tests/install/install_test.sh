#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the layout (the manual page, completion,
# AppStream metadata and desktop entry among it), then runs a flow with the installed program
# from another directory: it finds its resources beside itself.
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/orvalo share/orvalo/resources/Main.storyboard share/orvalo/resources/images/cross_icon.svg \
  share/orvalo/icon-rasters/cross_icon.size \
  share/applications/orvalo.desktop share/icons/hicolor/scalable/apps/orvalo.svg \
  share/icons/hicolor/48x48/apps/orvalo.png share/icons/hicolor/256x256/apps/orvalo.png \
  share/man/man1/orvalo.1.gz share/bash-completion/completions/orvalo share/doc/orvalo/copyright \
  share/doc/orvalo/changelog.gz; do
  [[ -e "$work/prefix/$file" ]] || { echo "install: $file is missing" >&2; exit 1; }
done
compgen -G "$work/prefix/share/metainfo/*.metainfo.xml" >/dev/null ||
  { echo "install: no AppStream metadata in share/metainfo" >&2; exit 1; }
desktop-file-validate "$work/prefix/share/applications/orvalo.desktop"
bash -n "$work/prefix/share/bash-completion/completions/orvalo"
zcat "$work/prefix/share/man/man1/orvalo.1.gz" | grep -q '^\.SH "ORVALO FLOW"' ||
  { echo "install: the manual page lacks the flow subcommand" >&2; exit 1; }

mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset ORVALO_RESOURCES
"$work/prefix/bin/orvalo" --version | grep -q '^orvalo [0-9]'
"$work/prefix/bin/orvalo" flow --output pictures "$source/tests/flows/launch.yaml"
[[ -s pictures/launch/screenshots/launch.png ]] || { echo "install: the flow wrote no screenshot" >&2; exit 1; }
echo "install: laid out, and the installed program ran a flow from another directory"
