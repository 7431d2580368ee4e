#!/usr/bin/env python3
"""Measures the app's drawing, pacing, start-up and memory, and prints each figure beside its
target as a ratio or a count from this one run. Run through bench/perf.sh, which builds what it
needs and starts a private X server; see that script for the arguments."""

import json
import os
import re
import resource
import statistics
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def toolkit_constant(header, pattern):
    """A number the toolkit defines, read from its header so that it is defined once."""
    with open(header) as f:
        return re.search(pattern, f.read()).groups()


CANVAS = tuple(int(n) for n in toolkit_constant("platform/ui/UIWindow.h", r"screenSize\{(\d+), (\d+)\}"))
TAB_BAR_HEIGHT = int(toolkit_constant("platform/ui/UITabBar.h", r"height = (\d+);")[0])
# Repetitions of each micro-benchmark; the medians are reported.
REPETITIONS = 9
# The tab items' icons, a little below the tab bar's top.
TAB_Y = CANVAS[1] - TAB_BAR_HEIGHT + 24
FRAME_GAP = 0.004  # updates closer than this belong to one frame


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def shared_libraries(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path):
                names.add(path)
    return len(names)


def percentile(values, q):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(q * (len(ordered) - 1))))]


class Scenario:
    """Drives the app in its window with xdotool and records what the X server shows."""

    def __init__(self, app, probe, scale, work):
        self.app, self.probe, self.scale, self.work = app, probe, scale, work
        self.phases = []  # (name, kind, start, end, cpu seconds)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout

    def tap(self, x, y):
        self.xdotool("mousemove", str(self.x + round(x * self.scale)), str(self.y + round(y * self.scale)),
                     "click", "1")
        return time.time()

    def key(self, name):
        self.xdotool("key", name)
        return time.time()

    def phase(self, name, kind, start, length):
        """Records what happens from start for length seconds; start may be a moment ago."""
        cpu0 = cpu_seconds(self.process.pid)
        t0 = time.time()
        time.sleep(max(0.0, start + length - time.time()))
        self.phases.append((name, kind, start, start + length, cpu_seconds(self.process.pid) - cpu0,
                            time.time() - t0))

    def run(self, stats):
        updates = os.path.join(self.work, f"updates-{self.scale}.txt")
        probe = subprocess.Popen([self.probe, "frames", "Orvalo", updates])
        err = open(os.path.join(self.work, f"app-{self.scale}.log"), "w")
        command = [self.app, "--scale", str(self.scale)] + (["--stats"] if stats else [])
        self.process = subprocess.Popen(command, stderr=err)
        window = self.xdotool("search", "--sync", "--name", "^Orvalo$").split()[0]
        geometry = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        time.sleep(1.0)
        self.libraries = shared_libraries(self.process.pid)

        self.phase("the dollar tab, still", "still", time.time(), 1.5)
        self.tap(39, TAB_Y)
        time.sleep(0.8)
        self.phase("add cash sheet opens", "transition", self.tap(77, 202), 0.6)
        time.sleep(0.3)
        loader = self.tap(195, 652)
        self.phase("loader slides in", "transition", loader, 0.6)
        self.phase("loader's spinner", "spinner", loader + 0.6, 2.0)
        self.phase("success slides in over the loader", "transition", loader + 3.0, 0.6)
        self.phase("success screen, still, loader beneath", "still", loader + 3.8, 2.0)
        self.phase("success and loader close", "transition", self.tap(195, 782), 0.6)
        time.sleep(0.4)
        self.phase("account sheet opens", "transition", self.tap(313, 202), 0.6)
        time.sleep(0.3)
        self.phase("account sheet closes", "transition", self.key("Escape"), 0.6)
        time.sleep(0.3)
        self.tap(195, TAB_Y)
        time.sleep(0.5)
        self.key("1")
        time.sleep(0.3)
        self.phase("pay screen opens", "transition", self.tap(195, 648), 0.6)
        time.sleep(0.2)
        self.tap(213, 166)
        time.sleep(0.3)
        self.phase("a focused field, caret blinking", "still", time.time(), 2.0)

        self.key("ctrl+q")
        _, status, usage = os.wait4(self.process.pid, 0)
        err.close()
        probe.terminate()
        probe.wait()
        self.exit_status = status
        self.peak_kb = usage.ru_maxrss
        self.frames = self.read_frames(updates)
        with open(err.name) as f:
            self.log = f.read()

    def read_frames(self, path):
        frames = []  # [time, area]
        with open(path) as f:
            for line in f:
                t, _, _, w, h = line.split()
                t, area = float(t), int(w) * int(h)
                if frames and t - frames[-1][0] < FRAME_GAP:
                    frames[-1][1] += area
                else:
                    frames.append([t, area])
        return frames

    def summary(self):
        window_area = CANVAS[0] * CANVAS[1] * self.scale * self.scale
        rows = []
        for name, kind, start, end, cpu, wall in self.phases:
            inside = [f for f in self.frames if start <= f[0] < end]
            if kind == "transition":
                # A transition starts with the frame that first shows the moving screen, which
                # redraws much of the window; a pressed button's frames before it are not part of it.
                big = [i for i, f in enumerate(inside) if f[1] >= 0.2 * window_area]
                inside = inside[big[0]:] if big else inside
            times = [f[0] for f in inside]
            intervals = [(b - a) * 1000 for a, b in zip(times, times[1:])]
            fps = (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 else 0.0
            share = sum(f[1] for f in inside) / (len(inside) * window_area) if inside else 0.0
            rows.append(dict(name=name, kind=kind, frames=len(inside), fps=fps,
                             median=statistics.median(intervals) if intervals else float("nan"),
                             p90=percentile(intervals, 0.9), max=max(intervals) if intervals else float("nan"),
                             first=intervals[0] if intervals else float("nan"), share=share,
                             cpu=100 * cpu / wall))
        return rows


def first_frames(probe, app, peer, runs, env=None):
    """Alternates the app and the peer, each started by the probe, and returns the times (ms)
    until each showed its first lit pixel, with the app's own report of the same moment."""
    ours, theirs, reported, peaks = [], [], [], []
    for _ in range(runs):
        for command, times in (([app, "--scale", "1", "--verbose"], ours), ([peer, str(CANVAS[0]), str(CANVAS[1])], theirs)):
            result = subprocess.run([probe, "first-frame", *command], capture_output=True, text=True, env=env)
            if result.returncode != 0:
                raise SystemExit(f"first-frame probe failed: {result.stderr}")
            shown, peak = result.stdout.split()
            times.append(float(shown))
            if command[0] == app:
                peaks.append(int(peak))
                said = re.search(r"first frame (?:drawn|shown) (\d+) ms", result.stderr)
                if said:
                    reported.append(float(said.group(1)))
    return ours, theirs, reported, peaks


def micro(bench_program, out):
    filters = ("fillFrameWithMemset|drawFullFrame|spinnerFrame|fullFrameWithUpload|slideFrame|groupedTextOfADouble|"
               "bareIcuFormatDouble|keypadDigitOnATypicalAmount")
    # The repetitions of all the benchmarks are run in a random order, so that the memset and the
    # frames it is compared with are measured across the same moments of a shared machine.
    result = subprocess.run([bench_program, f"--benchmark_filter={filters}", "--benchmark_format=json",
                             f"--benchmark_out={out}", f"--benchmark_repetitions={REPETITIONS}",
                             "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.2",
                             "--benchmark_report_aggregates_only=true"],
                            capture_output=True, text=True)
    with open(out) as f:
        data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            times[b["run_name"]] = b["cpu_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    return times, result.returncode


def main():
    bench_program, app, probe, peer, work = sys.argv[1:6]
    runs = int(os.environ.get("RUNS", "10"))
    parts = os.environ.get("PARTS", "drawing window start-up accessibility monkey").split()
    print(f"orvalo performance report — {time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, "
          f"commit {subprocess.run(['git', 'rev-parse', '--short', 'HEAD'], capture_output=True, text=True).stdout.strip()}")

    if "drawing" in parts:
        drawing(bench_program, work)
    if "window" in parts:
        window(app, probe, work)
    if "start-up" in parts:
        start_up(app, probe, peer, runs)
    if "accessibility" in parts:
        accessibility(app, probe, peer, runs)
    if "monkey" in parts:
        monkey(app, work, os.environ.get("BEFORE_APP"))


MONKEY_SEEDS = (1, 2, 3)
MONKEY_EVENTS = 10000


def monkey_rate(app, work, seed):
    """Events per second of one headless monkey run (its process's CPU time, children included)."""
    before = os.times()
    started = time.time()
    result = subprocess.run([app, "monkey", "--events", str(MONKEY_EVENTS), "--seed", str(seed),
                             "--reproducer", os.path.join(work, "monkey-failure.yaml")],
                            capture_output=True, text=True)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return MONKEY_EVENTS / max(cpu, 1e-9), time.time() - started, result.returncode


def monkey(app, work, before_app):
    print(f"\n== The headless monkey ({MONKEY_EVENTS} events per seed; events per CPU second) ==")
    for seed in MONKEY_SEEDS:
        rate, wall, status = monkey_rate(app, work, seed)
        line = f"seed {seed}: {rate:7.0f} events/s ({wall:.1f} s{'' if status == 0 else ', status ' + str(status)})"
        if before_app:
            old, _, _ = monkey_rate(before_app, work, seed)
            line += f"; the build before: {old:7.0f} events/s = {rate / old:.1f}× (goal ≥ 5×)"
        print(line)


def drawing(bench_program, work):
    times, bench_status = micro(bench_program, os.path.join(work, "micro.json"))
    memset = times.get("fillFrameWithMemset")
    print(f"\n== Drawing (in process, 3×, medians of {REPETITIONS} repetitions, interleaved, µs) ==")
    print(f"memset of a 1170 × 2532 frame: {memset:.0f}")
    worst = 0
    for name, value in sorted(times.items()):
        if name.startswith("drawFullFrame/"):
            worst = max(worst, value / memset)
            print(f"  full frame {name.split('/', 1)[1]:<22} {value:8.0f}  = {value / memset:5.1f}× memset")
    print(f"target 3: every full frame ≤ 3× memset — worst {worst:.1f}× "
          f"{'MET' if worst <= 3 else 'NOT MET'}")
    slide = times.get("slideFrame")
    if slide:
        print(f"a frame of a sheet sliding over home (its damage only): {slide:.0f} µs = {slide / memset:.1f}× memset")
    spin, full = times.get("spinnerFrame"), times.get("fullFrameWithUpload/AddLoaderVC")
    if spin and full:
        print(f"target 1: spinner frame (draw + copy out) {spin:.0f} µs vs full loader frame {full:.0f} µs "
              f"= 1/{full / spin:.0f} {'MET' if spin * 20 <= full else 'NOT MET'} (≤ 1/20)")
    grouped, bare = times.get("groupedTextOfADouble"), times.get("bareIcuFormatDouble")
    print(f"target 5: groupedText {grouped * 1000:.0f} ns vs bare ICU {bare * 1000:.0f} ns = "
          f"{grouped / bare:.2f}× {'MET' if grouped / bare <= 1.1 else 'NOT MET'} (≤ 1.1×)")
    keypad = times.get("keypadDigitOnATypicalAmount")
    print(f"target 5: a keypad digit on \"$1,234.5\" {keypad:.2f} µs (opening an ICU formatter costs ~24 µs)")
    print(f"target 5: the benchmark program exited {bench_status} {'MET' if bench_status == 0 else 'NOT MET'}")



def window(app, probe, work):
    stats_supported = "--stats" in subprocess.run([app, "--help"], capture_output=True, text=True).stdout
    for scale in (1, 3):
        scenario = Scenario(app, probe, scale, work)
        scenario.run(stats_supported)
        print(f"\n== In the window at {scale}× under Xvfb, as the X server sees it ==")
        print(f"{'phase':<40}{'frames':>7}{'fps':>7}{'median':>8}{'p90':>7}{'max':>7}{'first':>7}"
              f"{'pixels':>8}{'CPU':>7}")
        for r in scenario.summary():
            print(f"{r['name']:<40}{r['frames']:>7}{r['fps']:>7.1f}{r['median']:>8.1f}{r['p90']:>7.1f}"
                  f"{r['max']:>7.1f}{r['first']:>7.1f}{100 * r['share']:>7.1f}%{r['cpu']:>6.1f}%")
        rows = scenario.summary()
        spinner = [r for r in rows if r["kind"] == "spinner"]
        moving = [r for r in rows if r["kind"] in ("transition", "spinner")]
        still = [r for r in rows if r["kind"] == "still"]
        low_fps = min(r["fps"] for r in moving)
        long_gap = max(r["max"] for r in moving)
        print(f"target 2: lowest fps while moving {low_fps:.1f} (≥ 58), longest interval {long_gap:.1f} ms "
              f"(≤ 25) {'MET' if low_fps >= 58 and long_gap <= 25 else 'NOT MET'}")
        print(f"target 1: spinner redraws {100 * spinner[0]['share']:.1f}% of the window per frame at "
              f"{spinner[0]['cpu']:.1f}% CPU; still screens: "
              + ", ".join(f"{r['frames']} frames {r['cpu']:.1f}% CPU" for r in still))
        frame_mb = CANVAS[0] * CANVAS[1] * scale * scale * 4 / 1e6
        limit = 30 + (frame_mb if scale == 3 else 0)
        print(f"target 4: peak memory {scenario.peak_kb / 1000:.1f} MB at {scale}× (≤ {limit:.1f}) "
              f"{'MET' if scenario.peak_kb / 1000 <= limit else 'NOT MET'}; "
              f"{scenario.libraries} shared libraries mapped; exit status {scenario.exit_status}")
        if stats_supported:
            print("the app's own --stats:")
            print("".join("  " + line + "\n" for line in scenario.log.splitlines() if "stats" in line
                          or line.startswith("  ")), end="")



def start_up(app, probe, peer, runs):
    ours, theirs, reported, start_peaks = first_frames(probe, app, peer, runs)
    mine, peer_ms = statistics.median(ours), statistics.median(theirs)
    print(f"\n== Start-up at 1×, first lit pixel of the window, {runs} alternating runs each ==")
    print(f"orvalo median {mine:.0f} ms (runs {', '.join(f'{t:.0f}' for t in ours)})")
    print(f"Qt 5 hello median {peer_ms:.0f} ms (runs {', '.join(f'{t:.0f}' for t in theirs)})")
    if reported:
        print(f"orvalo --verbose reported a median {statistics.median(reported):.0f} ms for the same moment")
    print(f"target 4: orvalo / Qt = {mine / peer_ms:.2f} {'MET' if mine / peer_ms <= 0.5 else 'NOT MET'} (≤ 0.5)")


def settled_session_peak(app, env, walk_tree):
    """Peak memory (kB) of the app at 1× shown for two seconds, read from its own report at exit;
    with walk_tree, a screen reader's walk of its whole tree over AT-SPI first."""
    process = subprocess.Popen([app, "--scale", "1", "--verbose"], stderr=subprocess.PIPE, text=True, env=env)
    time.sleep(2)
    if walk_tree:
        walk = ("import pyatspi\n"
                "def walk(o):\n"
                "    [walk(o.getChildAtIndex(i)) for i in range(o.childCount)]\n"
                "d = pyatspi.Registry.getDesktop(0)\n"
                "[walk(d.getChildAtIndex(i)) for i in range(d.childCount) if d.getChildAtIndex(i).name == 'Orvalo']\n")
        subprocess.run(["/usr/bin/python3", "-c", walk], env=env, capture_output=True, timeout=30)
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Orvalo$"], capture_output=True,
                            text=True).stdout.split()[0]
    subprocess.run(["xdotool", "key", "--window", window, "ctrl+q"], capture_output=True)
    _, log = process.communicate(timeout=30)
    peak = re.search(r"peak memory ([\d.]+) MB", log)
    published = "published to assistive tools" in log
    return (float(peak.group(1)) * 1000 if peak else float("nan")), published


def accessibility(app, probe, peer, runs):
    """Start-up and memory on a desktop with an accessibility bus, beside the same without one:
    the bridge loads only when a bus is there, and only after the first frame."""
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                         capture_output=True, text=True)
    address, pid = bus.stdout.split()
    with_bus = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    without_bus = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    try:
        print(f"\n== With and without an accessibility bus, at 1×, {runs} alternating runs each ==")
        ours_with, theirs_with, _, _ = first_frames(probe, app, peer, runs, with_bus)
        ours_without, theirs_without, _, _ = first_frames(probe, app, peer, runs, without_bus)
        ratio_with = statistics.median(ours_with) / statistics.median(theirs_with)
        ratio_without = statistics.median(ours_without) / statistics.median(theirs_without)
        print(f"first lit pixel, orvalo / Qt: {ratio_with:.2f} with a bus, {ratio_without:.2f} without")
        peak_with, published = settled_session_peak(app, with_bus, True)
        peak_without, _ = settled_session_peak(app, without_bus, False)
        print(f"peak memory of a session shown two seconds: {peak_with / 1000:.1f} MB with a bus and a screen "
              f"reader's walk of the tree{'' if published else ' (NOT published)'}, {peak_without / 1000:.1f} MB without")
    finally:
        subprocess.run(["kill", pid])


if __name__ == "__main__":
    main()
