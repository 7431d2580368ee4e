#!/usr/bin/env bash
# The performance report: drawing costs in process, frames and CPU in a real window under a
# private Xvfb, start-up against a minimal Qt 5 window started the same way, and peak memory.
# Every figure is a ratio or a count from this one run, so shared and noisy machines still
# compare like with like.
#
#   bash bench/perf.sh      RUNS=N sets the start-up runs of each program (default 10); PARTS
#                           picks some of "drawing window start-up accessibility monkey" (default
#                           all); BEFORE_APP=PATH also times an earlier build of orvalo's monkey
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh perf
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target orvalo_bench orvalo orvalo_icon_rasters >/dev/null
work="$(mktemp -d)"
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O2 -o "$work/window_probe" bench/window_probe.c -lX11 -lXdamage
g++ -O2 -fPIC -o "$work/qt_hello" bench/qt_hello.cpp $(pkg-config --cflags --libs Qt5Widgets)

for n in $(seq 140 180); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  # -br: a black root, so an unpainted window reads as black until its program draws.
  # -noreset: as on a desktop, the server does not start afresh (and compile its keymap again)
  # each time its last client leaves, which would land on whichever program the next run starts.
  Xvfb ":$n" -screen 0 1600x2800x24 -br -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  break
done
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break; sleep 0.1; done

python3 bench/perf_report.py build/bench/bench/orvalo_bench build/bench/app/orvalo "$work/window_probe" \
  "$work/qt_hello" "$work"
