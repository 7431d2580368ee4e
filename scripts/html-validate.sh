#!/usr/bin/env bash
# html-validate, the HTML5 validator that the tests check the flow runner's pages with: a pinned
# version from the npm registry, which `bash scripts/install-deps.sh test` installs into a prefix
# of the user's cache rather than the system's. Run, this runs it with the arguments given;
# sourced (as install-deps.sh does), it only says which version goes where.
#   bash scripts/html-validate.sh ARGUMENT...
html_validate_version=9.7.1
html_validate_prefix="${XDG_CACHE_HOME:-$HOME/.cache}/orvalo/node"
# Where no npm is on PATH, npm's own package installs it: that package bundles its dependencies,
# and this release runs on Node.js 18.17 and later. Its download must have the registry's
# integrity for it.
npm_version=10.9.11
npm_integrity=sha512-PakPh1DVnNuaxWehZ9dDQcvBAmpJq7knHiDWKGSxT58V11cDVCZzLh2N+pjMUaT2aKbjzfpbgtc8MXMegN7IjA==

# Whether the pinned version is the one in the prefix.
html_validate_installed() {
  [[ -x "$html_validate_prefix/bin/html-validate" ]] &&
    grep -q "^  \"version\": \"$html_validate_version\",$" \
      "$html_validate_prefix/lib/node_modules/html-validate/package.json" 2>/dev/null
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  html_validate_installed || {
    echo "html-validate $html_validate_version is not installed in $html_validate_prefix:" \
      "bash scripts/install-deps.sh test" >&2
    exit 127
  }
  exec "$html_validate_prefix/bin/html-validate" "$@"
fi
