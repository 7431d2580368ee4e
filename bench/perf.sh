#!/usr/bin/env bash
# The performance report: drawing costs in process, frames and CPU in a real window under private
# Xvfb servers, the latency of a click against a Qt 5 Widgets button, tab switches, start-up
# against a minimal Qt 5 window started the same way, peak memory and the headless monkey's
# rate against an earlier build. Every figure is a ratio or a count from this one run, so shared
# and noisy machines still compare like with like; the report ends with a table of the goals.
#
#   bash bench/perf.sh
#   BEFORE_APP=/path/to/earlier/build/bench/app/orvalo bash bench/perf.sh
#
#   RUNS=N        the start-up runs of each program (default 10)
#   PARTS="…"     some of "drawing window latency tab-switch syscalls start-up accessibility
#                 monkey" (default all)
#   BEFORE_APP    an earlier build's program, whose headless monkey the monkey part times at the
#                 same seeds; make one with
#                   git worktree add ../before COMMIT && (cd ../before && cmake --preset bench &&
#                   cmake --build --preset bench --target orvalo)
#                 and give ../before/build/bench/app/orvalo
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh perf
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target orvalo_bench orvalo orvalo_icon_rasters >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/window_probe" bench/window_probe.c -lX11 -lXdamage -lXtst
g++ -O2 -fPIC -o "$work/qt_hello" bench/qt_hello.cpp $(pkg-config --cflags --libs Qt5Widgets)
g++ -O2 -fPIC -o "$work/qt_tap" bench/qt_tap.cpp $(pkg-config --cflags --libs Qt5Widgets)

python3 bench/perf_report.py build/bench/bench/orvalo_bench build/bench/app/orvalo "$work/window_probe" \
  "$work/qt_hello" "$work/qt_tap" "$work"
