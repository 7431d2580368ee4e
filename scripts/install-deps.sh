#!/usr/bin/env bash
# Installs the Debian 12 packages that a purpose needs, and nothing more; several purposes may be
# named at once. Each script asks for its own:
#   run      building the app and running it: compilers and build tools, the libraries it links,
#            the tools its build runs, and the fonts it draws with (scripts/run.sh)
#   test     run, and what the tests use: GoogleTest, a private X server, xdotool and xclip for the window
#            tests, validators, clang-format for the formatting check (scripts/test.sh); and
#            html-validate, an HTML5 validator, from the npm registry into the user's cache, with
#            Debian's Node.js where no node is on PATH (scripts/html-validate.sh says which and where)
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
  npm:html-validate)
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

# The word npm:html-validate in a list is the validator of scripts/html-validate.sh: installed for
# this user, without root, once the Debian packages are in, by the npm on PATH or else by npm's
# own package fetched from the registry; Debian's Node.js and the certificates it checks the
# registry with are the packages it needs.
source "$(dirname "$0")/html-validate.sh"
debian_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
html_validate=false
missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  [[ "$p" == npm:html-validate ]] && { html_validate=true; continue; }
  debian_installed "$p" || missing+=("$p")
done
if $html_validate; then
  command -v node >/dev/null || missing+=(nodejs)
  if html_validate_installed; then
    html_validate=false
  else
    # Debian's Node.js trusts the system's certificates alone, for the registry's too.
    debian_installed ca-certificates || missing+=(ca-certificates)
  fi
fi
((${#missing[@]} > 0)) || $html_validate || exit 0

log="$(mktemp -t orvalo-install-deps.XXXXXX)"
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
failed() {
  echo >&2
  tail -n 40 "$log" >&2
  echo "install-deps: $1 failed; its whole output is in $log" >&2
  exit 1
}
# Progress is one line, rewritten, on a terminal.
shown=""
show() {
  [[ -t 1 && "$1" != "$shown" ]] || return 0
  shown="$1"
  printf '\r  %-70.70s' "$1"
}
what="$(printf '%s, ' "${purposes[@]}" | sed 's/, $//; s/\(.*\), /\1 and /')"
from_npm="html-validate $html_validate_version from the npm registry into ${html_validate_prefix/#"$HOME"/\~}"
started=$SECONDS

if ((${#missing[@]} > 0)); then
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "install-deps: run this as root, or install sudo" >&2; exit 1; }
    as_root=(sudo)
  fi
  # apt runs as root, asks nothing, and speaks the C locale in which its plan is read below.
  as_root+=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C)
  "${as_root[@]}" apt-get update >>"$log" 2>&1 || failed apt-get
  plan="$("${as_root[@]}" apt-get install --no-install-recommends --assume-no "${missing[@]}" 2>>"$log" || true)"
  count="$(sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p' <<<"$plan")"
  # "Need to get 3195 kB/14.2 MB of archives": what is not in apt's cache yet, of the whole.
  download="$(sed -n 's/^Need to get \([^/]*\).* of archives\./\1/p' <<<"$plan")"
  disk="$(sed -n 's/^After this operation, \([0-9.,]* [kMG]\{0,1\}B\) of additional disk space.*/\1/p' <<<"$plan")"
  [[ -n "$count" ]] || { echo "$plan" >>"$log"; failed apt-get; }
  echo "install-deps: installing ${count} Debian packages to ${what}: ${download:-0 B} to download," \
    "${disk:-0 B} on disk$($html_validate && echo "; and $from_npm")"

  # apt reports its progress on a descriptor of its own (opened inside, as sudo closes the ones
  # it is given).
  "${as_root[@]}" sh -c \
    'exec 3>&1 >>"$0" 2>&1; exec apt-get install -y --no-install-recommends -o APT::Status-Fd=3 "$@"' \
    "$log" "${missing[@]}" |
    while IFS=: read -r kind _ percent step; do
      case "$kind" in
        dlstatus) show "downloading: ${percent%%.*} %" ;;
        pmstatus) show "installing: ${percent%%.*} % (${step})" ;;
      esac
    done || failed apt-get
else
  echo "install-deps: installing $from_npm"
fi

if $html_validate; then
  # A new prefix beside the old one takes its place once the install is complete.
  mkdir -p "$(dirname "$html_validate_prefix")"
  staging="$(mktemp -d "$html_validate_prefix.XXXXXX")"
  scratch+=("$staging")
  npm=(npm)
  if ! command -v npm >/dev/null; then
    show "downloading npm $npm_version"
    npm_dir="$(mktemp -d -t orvalo-npm.XXXXXX)"
    scratch+=("$npm_dir")
    registry="${npm_config_registry:-https://registry.npmjs.org/}"
    node -e '
      const [url, file, integrity] = process.argv.slice(1);
      (async () => {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
        const body = Buffer.from(await response.arrayBuffer());
        const got = "sha512-" + require("crypto").createHash("sha512").update(body).digest("base64");
        if (got !== integrity) throw new Error(`${url} has the integrity ${got}, not the pinned ${integrity}`);
        require("fs").writeFileSync(file, body);
      })().catch((error) => { console.error(`${error.message}${error.cause ? `: ${error.cause}` : ""}`); process.exit(1); });
    ' "${registry%/}/npm/-/npm-$npm_version.tgz" "$npm_dir/npm.tgz" "$npm_integrity" >>"$log" 2>&1 ||
      failed "fetching npm $npm_version"
    tar -xzf "$npm_dir/npm.tgz" -C "$npm_dir" >>"$log" 2>&1 || failed "unpacking npm $npm_version"
    # Its cache goes with it.
    npm=(node "$npm_dir/package/bin/npm-cli.js" --cache "$npm_dir/cache")
  fi
  show "installing html-validate $html_validate_version"
  "${npm[@]}" install --global --prefix "$staging" --no-audit --no-fund --no-update-notifier \
    "html-validate@$html_validate_version" >>"$log" 2>&1 || failed npm
  rm -rf "$html_validate_prefix"
  mv "$staging" "$html_validate_prefix"
  html_validate_installed || { echo "not found in $html_validate_prefix" >>"$log"; failed html-validate; }
fi
if [[ -t 1 ]]; then printf '\r%78s\r' ""; fi
rm -f "$log"
echo "install-deps: installed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
