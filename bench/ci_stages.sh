#!/usr/bin/env bash
# Times the stages of .ci/run one by one on a clean clone of HEAD, with the packages already
# installed: the install check, the checked build and its tests (with the ten slowest), the
# fuzz build and a minute of each fuzz target, the release build and its package, and the
# package's check. Each stage runs the same commands as .ci/run, in its order; a build that a
# script would start is run first as a stage of its own, so the script then finds it done.
#
#   bash bench/ci_stages.sh [--cores N] [--keep]
#       --cores N  runs every stage on the first N cores only (taskset -c 0-(N-1)), as on a
#                  machine of N cores: the scripts build and test with -j $(nproc), which
#                  counts the cores a process may use
#       --keep     keeps the clone and the stages' logs (otherwise only a failed run keeps them)
# A stage that fails is timed all the same and the later stages run; the run then exits 1.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"

cores="" keep=0
while (($# > 0)); do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores N] [--keep]" >&2; exit 2 ;;
  esac
done
if [[ -n "$cores" && -z "${ORVALO_CI_STAGES_PINNED:-}" ]]; then
  ORVALO_CI_STAGES_PINNED=1 exec taskset -c "0-$((cores - 1))" bash "$0" $( ((keep)) && echo --keep)
fi

work="$(mktemp -d -t orvalo-ci-stages.XXXXXX)"
clone="$work/clone"
failed=0
trap '((keep || failed)) && echo "ci_stages: the clone and logs are in $work" >&2 || rm -rf "$work"' EXIT
export CI=true

names=() seconds=()
# stage NAME COMMAND...: runs COMMAND in the clone, its output in a log of its own.
stage() {
  local name="$1" log="$work/$(echo "$1" | tr -c 'A-Za-z0-9\n' '_').log"
  shift
  local started=$EPOCHREALTIME status=0
  (cd "$clone" && "$@") >"$log" 2>&1 || status=$?
  names+=("$name$( ((status == 0)) || echo " (FAILED)")")
  seconds+=("$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')")
  printf '  %-44s %7.1f s\n' "${names[-1]}" "${seconds[-1]}" >&2
  # A failed stage is timed as the others are, and the stages after it still run, as far as
  # they can; the run then fails.
  if ((status != 0)); then
    failed=1
    tail -n 15 "$log" | sed 's/^/    /' >&2
    echo "ci_stages: stage '$name' failed; its log is $log" >&2
  fi
}

echo "ci_stages: $(nproc) cores ($(taskset -pc $$ | sed 's/.*: //')), load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "commit $(git -C "$source" rev-parse --short HEAD)" >&2
# The clone, as CI's, is not part of .ci/run's time.
git clone --quiet --no-checkout "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"
stage "install-deps.sh (all installed)" bash scripts/install-deps.sh test fuzz package-checks
stage "checked build (ci preset)" bash -c 'cmake --preset ci >/dev/null && cmake --build --preset ci -j "$(nproc)"'
stage "ctest (ci preset)" bash -c 'ctest --preset ci -j "$(nproc)"'
ctest_log="$work/ctest__ci_preset_.log"
stage "fuzz build" bash -c 'cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)"'
stage "fuzz/run.sh 60" bash fuzz/run.sh 60
stage "release build" bash -c 'cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)"'
stage "package.sh" bash scripts/package.sh
stage "check_package.sh" bash -c 'bash tests/install/check_package.sh build/release/orvalo_*.deb'

echo
echo "== .ci/run by stage, $(nproc) cores =="
for i in "${!names[@]}"; do echo "${seconds[$i]} ${names[$i]}"; done |
  awk '{ t = $1; $1 = ""; total += t; printf "%-44s %7.1f s  %5.1f min\n", substr($0, 2), t, t / 60 }
       END { printf "%-44s %7.1f s  %5.1f min, goal ≤ 20 min %s\n", "in all", total, total / 60,
                    total <= 1200 ? "MET" : "NOT MET" }'
# CTest's lines read "  12/452 Test  #37: name .......   Passed   83.21 sec".
echo
echo "slowest tests (of $(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$ctest_log")):"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+.* ([0-9.]+) sec$/\2 \1/p' "$ctest_log" |
  sort -rn | head -n 10 | awk '{ printf "  %7.1f s  %s\n", $1, $2 }'
failures="$(sed -n '/The following tests FAILED:/,$p' "$ctest_log" | grep -E '^\s+[0-9]+ - ' || true)"
[[ -z "$failures" ]] || printf 'failed tests:\n%s\n' "$failures"
((failed == 0))
