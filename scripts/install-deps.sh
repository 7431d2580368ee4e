#!/usr/bin/env bash
# Installs the Debian 12 packages that a purpose needs, and nothing more; several purposes may be
# named at once. Each script asks for its own:
#   run      building the app and running it: compilers and build tools, the libraries it links,
#            the tools its build runs, and the fonts it draws with (scripts/run.sh)
#   test     run, and what the tests use: GoogleTest, a private X server, xdotool and xclip for the window
#            tests, validators (html-validate, an HTML5 validator, from the npm registry), clang-format
#            for the formatting check (scripts/test.sh)
#   package  run, and what builds the Debian package (scripts/package.sh)
#   package-checks
#            package, and what checks it: lintian, appstreamcli, desktop-file-validate, and what
#            drives the packaged program through AT-SPI (tests/install/check_package.sh)
#   fuzz     run, and clang with libFuzzer and the symbolizer for its findings (fuzz/run.sh)
#   bench    run, and Google Benchmark (the README's benchmark commands)
#   perf     bench, and what the performance report compares with, measures by and names its
#            commit with (bench/perf.sh)
# Says in one line what it is about to install and how large it is, shows its progress on one
# line, and keeps apt's own output in a log that it shows only when something fails.
#
#   bash scripts/install-deps.sh PURPOSE...
set -euo pipefail

run=(
  build-essential cmake ninja-build pkg-config librsvg2-bin help2man
  libicu-dev libcairo2-dev libpango1.0-dev librsvg2-dev libx11-dev libxext-dev libxrandr-dev
  libatk1.0-dev libatk-bridge2.0-0 libpugixml-dev libyaml-cpp-dev libcli11-dev
  fonts-inter fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
)
# Not a purpose: what a window test that reads the app over AT-SPI needs, a private X server and
# a session bus with the accessibility registry and its Python client (tests/window/atspi.sh).
atspi_window=(xvfb xauth dbus at-spi2-core python3-pyatspi)
test=(libgtest-dev clang-format libgmock-dev xdotool xclip desktop-file-utils libxml2-utils "${atspi_window[@]}"
  npm:html-validate@9.7.1)
package=(file)
package_checks=("${package[@]}" lintian appstream desktop-file-utils "${atspi_window[@]}")
fuzz=(clang-14 libclang-rt-14-dev libfuzzer-14-dev llvm-14)
bench=(libbenchmark-dev)
perf=("${bench[@]}" qtbase5-dev libxdamage-dev libxtst-dev strace xdotool python3 git "${atspi_window[@]}")

declare -A said=(
  [run]="build and run Orvalo" [test]="test it" [package]="package it"
  [package-checks]="package and check it" [fuzz]="fuzz it" [bench]="benchmark it"
  [perf]="measure its performance"
)
(($# > 0)) || { echo "usage: $0 run|test|package|package-checks|fuzz|bench|perf..." >&2; exit 2; }
wanted=("${run[@]}")
purposes=("${said[run]}")
for purpose in "$@"; do
  [[ -n "${said[$purpose]:-}" ]] || { echo "install-deps: no purpose called '$purpose'" >&2; exit 2; }
  [[ "$purpose" == run ]] && continue
  declare -n list="${purpose//-/_}"
  wanted+=("${list[@]}")
  purposes+=("${said[$purpose]}")
done

# A word npm:NAME@VERSION in a list is a package of the npm registry, installed for the whole
# system once the Debian packages are in (npm among them, where no npm is installed yet).
npm_wanted=()
install_npm() {
  local absent=() p
  for p in "${npm_wanted[@]}"; do npm ls --global "$p" >/dev/null 2>&1 || absent+=("$p"); done
  ((${#absent[@]} > 0)) || return 0
  local root=() npm_log
  [[ $(id -u) -eq 0 ]] || root=(sudo)
  npm_log="$(mktemp -t orvalo-install-deps.XXXXXX)"
  echo "install-deps: installing ${#absent[@]} npm packages: ${absent[*]}"
  "${root[@]}" npm install --global --no-audit --no-fund "${absent[@]}" >"$npm_log" 2>&1 || {
    tail -n 40 "$npm_log" >&2
    echo "install-deps: npm failed; its whole output is in $npm_log" >&2
    exit 1
  }
  rm -f "$npm_log"
}
missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  [[ "$p" == npm:* ]] && { npm_wanted+=("${p#npm:}"); continue; }
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#npm_wanted[@]} == 0)) || command -v npm >/dev/null || missing+=(npm)
((${#missing[@]} == 0)) && { install_npm; exit 0; }

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: run this as root, or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
# apt runs as root, asks nothing, and speaks the C locale in which its plan is read below.
as_root+=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C)
log="$(mktemp -t orvalo-install-deps.XXXXXX)"
failed() {
  echo >&2
  tail -n 40 "$log" >&2
  echo "install-deps: apt-get failed; its whole output is in $log" >&2
  exit 1
}

"${as_root[@]}" apt-get update >>"$log" 2>&1 || failed
plan="$("${as_root[@]}" apt-get install --no-install-recommends --assume-no "${missing[@]}" 2>>"$log" || true)"
count="$(sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p' <<<"$plan")"
# "Need to get 3195 kB/14.2 MB of archives": what is not in apt's cache yet, of the whole.
download="$(sed -n 's/^Need to get \([^/]*\).* of archives\./\1/p' <<<"$plan")"
disk="$(sed -n 's/^After this operation, \([0-9.,]* [kMG]\{0,1\}B\) of additional disk space.*/\1/p' <<<"$plan")"
[[ -n "$count" ]] || { echo "$plan" >>"$log"; failed; }
what="$(printf '%s, ' "${purposes[@]}" | sed 's/, $//; s/\(.*\), /\1 and /')"
echo "install-deps: installing ${count} Debian packages to ${what}: ${download:-0 B} to download," \
  "${disk:-0 B} on disk"

# apt reports its progress on a descriptor of its own (opened inside, as sudo closes the ones it
# is given): one line, rewritten, on a terminal.
shown=""
show() {
  [[ -t 1 && "$1" != "$shown" ]] || return 0
  shown="$1"
  printf '\r  %-70.70s' "$1"
}
started=$SECONDS
"${as_root[@]}" sh -c \
  'exec 3>&1 >>"$0" 2>&1; exec apt-get install -y --no-install-recommends -o APT::Status-Fd=3 "$@"' \
  "$log" "${missing[@]}" |
  while IFS=: read -r kind _ percent step; do
    case "$kind" in
      dlstatus) show "downloading: ${percent%%.*} %" ;;
      pmstatus) show "installing: ${percent%%.*} % (${step})" ;;
    esac
  done || failed
if [[ -t 1 ]]; then printf '\r%78s\r' ""; fi
rm -f "$log"
install_npm
echo "install-deps: installed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
