#!/usr/bin/env python3
"""Measures the app's drawing, pacing, input latency, start-up and memory, and prints each figure
beside its goal as a ratio or a count from this one run, ending with a table of the goals. Run
through bench/perf.sh, which builds what it needs; this starts its private X servers (displays
380–399); see that script for the arguments."""

import json
import os
import re
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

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
# The tab bar's items, one per tab, share its width.
TAB_COUNT = 5
# The screens the report's X servers have: the window sessions and start-up at a given scale; two
# windows at 3× side by side, for the latency of the app and its peer; and a common desktop's,
# on which the app opens at its default scale.
MAIN_SCREEN, TAPS_SCREEN, DESKTOP_SCREEN = (1600, 2800), (3600, 2800), (1280, 1024)


def cpu_seconds(pid):
    """The CPU time of a process's threads, to the nanosecond where the kernel keeps it (its
    scheduler's account), else to the clock tick."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        if total > 0:
            return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def megabytes(kib):
    """Peak resident memory as the kernel reports it (KiB), in MB of 10⁶ bytes."""
    return kib * 1024 / 1e6


GOALS = []  # (figure, measured, goal, met: True, False or None for a figure without a verdict)


def goal(figure, measured, target, met):
    GOALS.append((figure, measured, target, met))
    verdict = "" if met is None else " MET" if met else " NOT MET"
    print(f"goal: {figure}: {measured} (goal {target}){verdict}")


# The goals' table follows this order of figures.
ORDER = ("spinner frame", "click → amount", "tab switch", "key after", "monkey", "first lit pixel", "peak RSS")


def verdict_table():
    print("\n== Goals ==")
    GOALS.sort(key=lambda g: next((i for i, p in enumerate(ORDER) if g[0].startswith(p)), len(ORDER)))
    width = max(len(f) for f, _, _, _ in GOALS) if GOALS else 10
    for figure, measured, target, met in GOALS:
        print(f"{figure:<{width}}  {measured:<40} {target:<18} "
              f"{'—' if met is None else 'MET' if met else 'NOT MET'}")
    judged = [met for _, _, _, met in GOALS if met is not None]
    print(f"{sum(judged)} of {len(judged)} goals met")


class XServers:
    """Private X servers, one per screen size, started when first wanted (on displays 380–399)
    and ended with the report. The server does not reset between clients, as a desktop's does
    not; its root is black, so an unpainted window reads as black until its program draws."""

    def __init__(self, work):
        self.work, self.servers = work, {}

    def use(self, size):
        if size not in self.servers:
            for n in range(380, 400):
                if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                    continue
                log = open(os.path.join(self.work, f"xvfb-{n}.log"), "w")
                process = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size[0]}x{size[1]}x24", "-br",
                                            "-nolisten", "tcp", "-noreset"], stdout=log, stderr=log)
                for _ in range(100):
                    if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                        break
                    time.sleep(0.05)
                self.servers[size] = (f":{n}", process)
                break
            else:
                raise SystemExit("perf: no free X display among 380–399")
        os.environ["DISPLAY"] = self.servers[size][0]

    def close(self):
        for _, process in self.servers.values():
            process.terminate()
            process.wait()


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
        """scale: pixels per point, or None for the app's default on this screen."""
        self.app, self.probe, self.scale, self.work = app, probe, scale, work
        self.label = f"{scale}" if scale else "default"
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

    def start(self, stats=False):
        """Starts the app in its window with the probe recording the window's updates."""
        self.updates = os.path.join(self.work, f"updates-{self.label}.txt")
        self.recorder = subprocess.Popen([self.probe, "frames", "Orvalo", self.updates])
        self.err = open(os.path.join(self.work, f"app-{self.label}.log"), "w")
        command = ([self.app] + (["--scale", str(self.scale)] if self.scale else []) +
                   (["--stats"] if stats else []))
        self.process = subprocess.Popen(command, stderr=self.err)
        window = self.xdotool("search", "--sync", "--name", "^Orvalo$").split()[0]
        geometry = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        if not self.scale:
            self.scale = int(geometry["WIDTH"]) / CANVAS[0]
        time.sleep(1.0)

    def finish(self):
        """Quits the app as a user does and reads what the probe and the app recorded."""
        self.key("ctrl+q")
        _, status, usage = os.wait4(self.process.pid, 0)
        self.err.close()
        self.recorder.terminate()
        self.recorder.wait()
        self.exit_status = status
        self.peak_kb = usage.ru_maxrss
        self.frames = self.read_frames(self.updates)
        with open(self.err.name) as f:
            self.log = f.read()

    def open_loader(self):
        """From launch, adds cash until the loader shows; returns when the tap that starts it was."""
        self.tap(39, TAB_Y)
        time.sleep(0.8)
        self.phase("add cash sheet opens", "transition", self.tap(77, 202), 0.6)
        time.sleep(0.3)
        return self.tap(195, 652)

    def run(self, stats):
        self.start(stats)
        self.libraries = shared_libraries(self.process.pid)

        self.phase("the dollar tab, still", "still", time.time(), 1.5)
        loader = self.open_loader()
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
        self.finish()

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
                             cpu=100 * cpu / wall, cpu_seconds=cpu))
        return rows


def first_frames(probe, app_args, peer, runs, env=None):
    """Alternates the app and the peer, each started by the probe, and returns the times (ms)
    until each showed its first lit pixel, with the app's own report of the same moment."""
    ours, theirs, reported, peaks = [], [], [], []
    for _ in range(runs):
        for command, times in ((app_args + ["--verbose"], ours), ([peer, str(CANVAS[0]), str(CANVAS[1])], theirs)):
            result = subprocess.run([probe, "first-frame", *command], capture_output=True, text=True, env=env)
            if result.returncode != 0:
                raise SystemExit(f"first-frame probe failed: {result.stderr}")
            shown, peak = result.stdout.split()
            times.append(float(shown))
            if command[0] == app_args[0]:
                peaks.append(int(peak))
                said = re.search(r"first frame (?:drawn|shown) (\d+) ms", result.stderr)
                if said:
                    reported.append(float(said.group(1)))
    return ours, theirs, reported, peaks


MICRO = ("fillFrameWithMemset|drawFullFrame|spinnerFrame|fullFrameWithUpload|slideFrame|groupedTextOfADouble|"
         "bareIcuFormatDouble|keypadDigitOnATypicalAmount|tabSwitch|typeAfterTenThousandCharacters")


def micro(bench_program, out, filters=MICRO):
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


PARTS = "drawing window latency tab-switch syscalls start-up accessibility monkey"


def main():
    bench_program, app, probe, peer, tap_peer, work = sys.argv[1:7]
    runs = int(os.environ.get("RUNS", "10"))
    parts = os.environ.get("PARTS", PARTS).split()
    unknown = set(parts) - set(PARTS.split())
    if unknown:
        raise SystemExit(f"perf: no part called {', '.join(sorted(unknown))} (parts: {PARTS})")
    print(f"orvalo performance report — {time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, "
          f"load {' '.join(open('/proc/loadavg').read().split()[:3])}, commit "
          f"{subprocess.run(['git', 'rev-parse', '--short', 'HEAD'], capture_output=True, text=True).stdout.strip()}")
    servers = XServers(work)
    drawn = {}  # in-process times (µs) that the window's figures are compared with
    try:
        if "drawing" in parts:
            drawn = drawing(bench_program, work)
        if "window" in parts:
            window(app, probe, work, servers, drawn, bench_program)
        if "latency" in parts:
            latency(app, probe, tap_peer, servers)
        if "tab-switch" in parts:
            tab_switch(app, probe, work, servers, drawn, bench_program)
        if "syscalls" in parts:
            syscalls(app, probe, work, servers)
        if "start-up" in parts:
            start_up(app, probe, peer, runs, servers)
        if "accessibility" in parts:
            servers.use(MAIN_SCREEN)
            accessibility(app, probe, peer, runs)
        if "monkey" in parts:
            monkey(app, work, os.environ.get("BEFORE_APP"))
    finally:
        servers.close()
    verdict_table()


def in_process(drawn, bench_program, work, name):
    """A benchmark's median from the drawing part, or from a run of it alone when that part was
    left out."""
    if name not in drawn:
        # A benchmark's name may hold "/" (spinnerFramePaced/iterations:60): not in a file's name.
        output = os.path.join(work, "micro-" + re.sub(r"[^A-Za-z0-9_-]", "_", name) + ".json")
        times, _ = micro(bench_program, output, f"^{name}$")
        drawn.update(times)
    return drawn.get(name)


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
    ratios = []
    for seed in MONKEY_SEEDS:
        # The two builds take turns, each going first at every other seed.
        if before_app and seed % 2 == 0:
            old, _, _ = monkey_rate(before_app, work, seed)
        rate, wall, status = monkey_rate(app, work, seed)
        if before_app and seed % 2 == 1:
            old, _, _ = monkey_rate(before_app, work, seed)
        line = f"seed {seed}: {rate:7.0f} events/s ({wall:.1f} s{'' if status == 0 else ', status ' + str(status)})"
        if before_app:
            ratios.append(rate / old)
            line += f"; the build before: {old:7.0f} events/s = {rate / old:.1f}×"
        print(line)
    if ratios:
        goal("monkey: events per CPU second ÷ before",
             f"{min(ratios):.1f}× at worst (seeds {', '.join(f'{r:.1f}×' for r in ratios)})", "≥ 5× at each seed",
             min(ratios) >= 5)
    else:
        goal("monkey: events per CPU second ÷ before", "not measured: no BEFORE_APP",
             "≥ 5× at each seed", False)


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
    switch = times.get("tabSwitch")
    if switch:
        print(f"a tab switch (tap, its work and its frames, drawn where damaged): {switch:.0f} µs = "
              f"{switch / memset:.1f}× memset")
    grouped, bare = times.get("groupedTextOfADouble"), times.get("bareIcuFormatDouble")
    print(f"target 5: groupedText {grouped * 1000:.0f} ns vs bare ICU {bare * 1000:.0f} ns = "
          f"{grouped / bare:.2f}× {'MET' if grouped / bare <= 1.1 else 'NOT MET'} (≤ 1.1×)")
    keypad = times.get("keypadDigitOnATypicalAmount")
    print(f"target 5: a keypad digit on \"$1,234.5\" {keypad:.2f} µs (opening an ICU formatter costs ~24 µs)")
    print(f"target 5: the benchmark program exited {bench_status} {'MET' if bench_status == 0 else 'NOT MET'}")
    print("one key typed at the end of 10,000 characters, the field's edit, layout and drawing at 3×:")
    for kind, label in (("plain", "plain"), ("emoji", "emoji"), ("bidi", "mixed direction")):
        value = times.get(f"typeAfterTenThousandCharacters/{kind}")
        if value is None:
            continue
        print(f"  {label:<16} {value / 1000:6.2f} ms = {value / memset:5.1f}× memset")
        goal(f"key after 10,000 characters, {label}", f"{value / 1000:.2f} ms", "≤ 4 ms", value <= 4000)
    return times


def window(app, probe, work, servers, drawn, bench_program):
    stats_supported = "--stats" in subprocess.run([app, "--help"], capture_output=True, text=True).stdout
    for scale, screen in ((1, MAIN_SCREEN), (3, MAIN_SCREEN), (None, DESKTOP_SCREEN)):
        servers.use(screen)
        scenario = Scenario(app, probe, scale, work)
        scenario.run(stats_supported)
        where = (f"at {scale}×" if scale else
                 f"at the default scale ({scenario.scale:g}×) on a {screen[0]} × {screen[1]} screen")
        print(f"\n== In the window {where} under Xvfb, as the X server sees it ==")
        print(f"{'phase':<40}{'frames':>7}{'fps':>7}{'median':>8}{'p90':>7}{'max':>7}{'first':>7}"
              f"{'pixels':>8}{'CPU':>7}")
        rows = scenario.summary()
        for r in rows:
            print(f"{r['name']:<40}{r['frames']:>7}{r['fps']:>7.1f}{r['median']:>8.1f}{r['p90']:>7.1f}"
                  f"{r['max']:>7.1f}{r['first']:>7.1f}{100 * r['share']:>7.1f}%{r['cpu']:>6.1f}%")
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
        peak = megabytes(scenario.peak_kb)
        if scale:
            frame_mb = CANVAS[0] * CANVAS[1] * scale * scale * 4 / 1e6
            limit = 30 + (frame_mb if scale == 3 else 0)
            print(f"target 4: peak memory {peak:.1f} MB at {scale}× (≤ {limit:.1f}) "
                  f"{'MET' if peak <= limit else 'NOT MET'}; "
                  f"{scenario.libraries} shared libraries mapped; exit status {scenario.exit_status}")
        else:
            print(f"peak memory {peak:.1f} MB; {scenario.libraries} shared libraries mapped; "
                  f"exit status {scenario.exit_status}")
        if scale == 3:
            goal("peak RSS of the session, 3×", f"{peak:.1f} MB", "≤ 36 MB", peak <= 36)
            spin = spinner[0]
            drawing_us = in_process(drawn, bench_program, work, "spinnerFrame")
            if spin["frames"] and drawing_us:
                per_frame = spin["cpu_seconds"] / spin["frames"] * 1e6
                print(f"a spinner frame in the window: {spin['cpu_seconds'] * 1000:.1f} ms of CPU over "
                      f"{spin['frames']} frames = {per_frame:.0f} µs a frame; drawn in process in "
                      f"{drawing_us:.0f} µs (spinnerFrame)")
                goal("spinner frame: CPU a frame ÷ drawing",
                     f"{per_frame:.0f} µs ÷ {drawing_us:.0f} µs = {per_frame / drawing_us:.1f}×", "≤ 2×",
                     per_frame / drawing_us <= 2)
                # Drawn in a loop, a frame finds the caches warm; the window draws one a refresh.
                paced_us = in_process(drawn, bench_program, work, "spinnerFramePaced/iterations:60")
                if paced_us:
                    print(f"  the same drawing in process at the window's pace, a frame a refresh "
                          f"(spinnerFramePaced): {paced_us:.0f} µs; CPU a frame ÷ that = "
                          f"{per_frame / paced_us:.1f}×")
        if not scale:
            goal("peak RSS of the session, default scale",
                 f"{peak:.1f} MB at {scenario.scale:g}×", "≤ 24 MB", peak <= 24)
        if stats_supported:
            print("the app's own --stats:")
            print("".join("  " + line + "\n" for line in scenario.log.splitlines() if "stats" in line
                          or line.startswith("  ")), end="")


def storyboard_frames(scene):
    """The frames (points) of the amount label, the "1" key and the delete key of a keypad scene,
    and the label's font size, from the storyboard that the app loads."""
    root = ElementTree.parse("resources/Main.storyboard").getroot()
    found = next(x for x in root.iter("scene") if x.get("identifier") == scene)
    frame = lambda element: [float(n) for n in element.get("frame").split()]
    label = next(e for e in found.iter() if e.get("outlet") == "lblAmount")
    one = next(e for e in found.iter() if e.get("tag") == "1")
    delete = next(e for e in found.iter() if e.get("tag") == "11")
    return frame(label), frame(one), frame(delete), int(label.get("font").split()[0])


def taps(probe, rounds, *targets):
    """Runs the probe's taps; returns per target a list of (ms, updated, frames, changed, outside)."""
    result = subprocess.run([probe, "taps", str(rounds), *targets], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"taps probe failed: {result.stderr}")
    out = [[] for _ in targets]
    for line in result.stdout.splitlines():
        t, _, ms, updated, frames, changed, outside = line.split()
        out[int(t)].append((float(ms), int(updated), int(frames), int(changed), int(outside)))
    return out


def pixels(rect, scale):
    return ",".join(str(round(n * scale)) for n in rect)


def centre(rect, scale):
    return f"{round((rect[0] + rect[2] / 2) * scale)},{round((rect[1] + rect[3] / 2) * scale)}"


def busy_loops():
    """A load on every core: as many processes as cores, each spinning."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count())]


LATENCY_SCALE, LATENCY_TAPS = 3, 50


def start_in_window(command, name, env=None):
    process = subprocess.Popen(command, stderr=subprocess.DEVNULL, env=env)
    subprocess.run(["xdotool", "search", "--sync", "--name", f"^{name}$"], capture_output=True, timeout=30)
    return process


def latency(app, probe, tap_peer, servers):
    """Click to the first changed pixels of the dollar tab's amount, against a Qt Widgets button and
    label of the same geometry, both at 3× side by side, their taps alternating."""
    servers.use(TAPS_SCREEN)
    scale = LATENCY_SCALE
    label, one, delete, font = storyboard_frames("DollerVC")
    ours = start_in_window([app, "--scale", str(scale)], "Orvalo")
    theirs = start_in_window([tap_peer, str(CANVAS[0]), str(CANVAS[1]), *(str(round(n)) for n in label + one), str(font)],
                             "Qt tap", dict(os.environ, QT_SCALE_FACTOR=str(scale)))
    try:
        time.sleep(1.0)
        window = subprocess.run(["xdotool", "search", "--name", "^Orvalo$"], capture_output=True,
                                text=True).stdout.split()[0]
        geometry = dict(line.split("=") for line in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout.split())
        # The dollar tab, the third.
        subprocess.run(["xdotool", "mousemove", str(int(geometry["X"]) + round(CANVAS[0] * 2.5 / TAB_COUNT * scale)),
                        str(int(geometry["Y"]) + round(TAB_Y * scale)), "click", "1"], check=True)
        time.sleep(1.0)
        # The app's keys "1" and delete in turn, so that every tap changes the amount; the peer's
        # one button changes its label between the same two texts.
        app_target = f"Orvalo:{pixels(label, scale)}:{centre(one, scale)};{centre(delete, scale)}"
        peer_target = f"Qt tap:{pixels(label, scale)}:{centre(one, scale)}"
        for loaded in (False, True):
            load = busy_loops() if loaded else []
            try:
                app_taps, peer_taps = taps(probe, LATENCY_TAPS, app_target, peer_target)
            finally:
                for p in load:
                    p.kill()
                    p.wait()
            report_latency(loaded, app_taps, peer_taps)
    finally:
        for process in (ours, theirs):
            process.terminate()
            process.wait()


def report_latency(loaded, app_taps, peer_taps):
    def describe(samples):
        ms = [s[0] for s in samples if s[0] >= 0]
        missed = len(samples) - len(ms)
        return ms, (f"median {statistics.median(ms):.2f} ms, p95 {percentile(ms, 0.95):.2f} ms, max {max(ms):.2f} ms"
                    + (f", {missed} taps without a change" if missed else "")) if ms else "no change seen"
    beside = f"with busy loops on all {os.cpu_count()} cores beside it" if loaded else "beside nothing of its own"
    print(f"\n== Click to the first changed pixels of the amount, dollar tab, {LATENCY_SCALE}×, {LATENCY_TAPS} taps "
          f"each, alternating, {beside} ==")
    ours, said_ours = describe(app_taps)
    theirs, said_theirs = describe(peer_taps)
    print(f"orvalo:  {said_ours}")
    print(f"Qt tap:  {said_theirs}")
    if not ours or not theirs:
        goal("click → amount" + (", loaded" if loaded else ""), "no change seen", "max ≤ 8 ms", False)
        return
    missed = len(app_taps) - len(ours)
    worst = max(ours) if not missed else float("inf")
    ratio = percentile(ours, 0.95) / percentile(theirs, 0.95)
    name = "click → amount" + (", loaded" if loaded else "")
    goal(name + ", max", f"{worst:.2f} ms" + (f" ({missed} taps unseen)" if missed else ""), "≤ 8 ms", worst <= 8)
    goal(name + ", p95 ÷ Qt's p95",
         f"{percentile(ours, 0.95):.2f} ÷ {percentile(theirs, 0.95):.2f} ms = {ratio:.2f}", "≤ 1", ratio <= 1)


TAB_SWITCH_TAPS = 40


def tab_switch(app, probe, work, servers, drawn, bench_program):
    """Taps the tabs in turn at 3× and reads what each switch repaints (the window's updates) and
    the app's CPU per switch, against the same switch's work and drawing in process."""
    servers.use(TAPS_SCREEN)
    scale = LATENCY_SCALE
    app_process = start_in_window([app, "--scale", str(scale)], "Orvalo")
    try:
        time.sleep(1.5)
        width, height = round(CANVAS[0] * scale), round(CANVAS[1] * scale)
        # From the first tab on, each tap the next tab: every tap a switch.
        points = ";".join(f"{round(CANVAS[0] * (i + 0.5) / TAB_COUNT * scale)},{round(TAB_Y * scale)}"
                          for i in list(range(1, TAB_COUNT)) + [0])
        # Every tab once before the switches measured, as the in-process benchmark does: a tab's
        # first showing instantiates its screen.
        taps(probe, TAB_COUNT, f"Orvalo:0,0,{width},{height}:{points}")
        # The app's own CPU while still, which a switch's share is not.
        idle0, t0 = cpu_seconds(app_process.pid), time.time()
        time.sleep(2.0)
        idle_rate = (cpu_seconds(app_process.pid) - idle0) / (time.time() - t0)
        cpu0, t0 = cpu_seconds(app_process.pid), time.time()
        (switches,) = taps(probe, TAB_SWITCH_TAPS, f"Orvalo:0,0,{width},{height}:{points}")
        wall = time.time() - t0
        cpu = cpu_seconds(app_process.pid) - cpu0 - idle_rate * wall
    finally:
        app_process.terminate()
        app_process.wait()
    area = width * height
    count = len(switches)
    per_switch = cpu / count * 1e6
    shown = [s[0] for s in switches if s[0] >= 0]
    updated = [s[1] / area for s in switches]
    changed = [s[3] / area for s in switches]
    outside = [s[4] / area for s in switches]
    frames = [s[2] for s in switches]
    print(f"\n== Tab switches at {scale}×, the tabs in turn, {count} switches ==")
    print(f"first changed pixels after the tap: median {statistics.median(shown):.1f} ms, max {max(shown):.1f} ms"
          if shown else "no switch changed the window")
    print(f"updated per switch: median {100 * statistics.median(updated):.1f}% of the window "
          f"(min {100 * min(updated):.1f}%, max {100 * max(updated):.1f}%), in {statistics.median(frames):.0f} "
          f"frame(s); pixels that changed: median {100 * statistics.median(changed):.1f}%; updated outside the "
          f"rectangle that bounds those: median {100 * statistics.median(outside):.1f}%")
    goal("tab switch: repainted beyond changes",
         f"{100 * max(outside):.1f}% at worst ({100 * statistics.median(updated):.1f}% repainted)",
         "≤ 2% of the window", max(outside) <= 0.02)
    drawing_us = in_process(drawn, bench_program, work, "tabSwitch")
    print(f"the app's CPU per switch {per_switch:.0f} µs (less its CPU while still, {1000 * idle_rate:.2f} ms/s); "
          f"the switch in process (tabSwitch) {drawing_us:.0f} µs")
    goal("tab switch: CPU beyond drawing",
         f"{per_switch:.0f} − {drawing_us:.0f} µs = {(per_switch - drawing_us) / 1000:.2f} ms", "≤ 0.5 ms",
         per_switch - drawing_us <= 500)


def syscalls(app, probe, work, servers):
    """The system calls a spinner frame makes at 3×, counted by strace over a second and a half of
    the spinner in a session of its own (strace slows the app, so no other figure comes from it)."""
    if subprocess.run(["which", "strace"], capture_output=True).returncode != 0:
        print("\n(no strace: system calls per frame not counted)")
        return
    servers.use(MAIN_SCREEN)
    scenario = Scenario(app, probe, 3, work)
    scenario.label = "strace"
    scenario.start()
    loader = scenario.open_loader()
    time.sleep(max(0.0, loader + 0.7 - time.time()))
    out = os.path.join(work, "strace.txt")
    tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(scenario.process.pid)],
                              stderr=subprocess.DEVNULL)
    time.sleep(0.2)  # attached
    start = time.time()
    time.sleep(1.5)
    end = time.time()
    tracer.send_signal(2)
    tracer.wait()
    scenario.finish()
    frames = len([f for f in scenario.frames if start <= f[0] < end])
    calls = {}
    with open(out) as f:
        for line in f:
            fields = line.split()
            # "% time seconds usecs/call calls [errors] syscall"
            if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
                errors = int(fields[4]) if len(fields) == 6 else 0
                calls[fields[-1]] = (int(fields[3]), errors)
    print(f"\n== System calls of a spinner frame at 3× (strace -c -f over {end - start:.1f} s, {frames} frames) ==")
    if not frames:
        print("no frames seen while traced")
        return
    total = sum(c for c, _ in calls.values())
    print(f"{total / frames:.1f} system calls a frame: " + ", ".join(
        f"{name} {c / frames:.1f}" + (f" ({e / frames:.1f} failed)" if e else "")
        for name, (c, e) in sorted(calls.items(), key=lambda kv: -kv[1][0]) if c / frames >= 0.05))
    goal("spinner frame: system calls", f"{total / frames:.1f}", "—", None)


def start_up(app, probe, peer, runs, servers):
    for screen, args, where in ((MAIN_SCREEN, ["--scale", "1"], "--scale 1"),
                                (DESKTOP_SCREEN, [], f"the default scale on a {DESKTOP_SCREEN[0]} × "
                                                     f"{DESKTOP_SCREEN[1]} screen")):
        servers.use(screen)
        ours, theirs, reported, _ = first_frames(probe, [app, *args], peer, runs)
        mine, peer_ms = statistics.median(ours), statistics.median(theirs)
        print(f"\n== Start-up at {where}, first lit pixel of the window, {runs} alternating runs each ==")
        print(f"orvalo median {mine:.0f} ms (runs {', '.join(f'{t:.0f}' for t in ours)})")
        print(f"Qt 5 hello median {peer_ms:.0f} ms (runs {', '.join(f'{t:.0f}' for t in theirs)})")
        if reported:
            print(f"orvalo --verbose reported a median {statistics.median(reported):.0f} ms for the same moment")
        if args:
            print(f"target 4: orvalo / Qt = {mine / peer_ms:.2f} {'MET' if mine / peer_ms <= 0.5 else 'NOT MET'} (≤ 0.5)")
            goal("first lit pixel ÷ Qt hello, --scale 1", f"{mine:.0f} ÷ {peer_ms:.0f} ms = {mine / peer_ms:.2f}",
                 "—", None)
        else:
            goal("first lit pixel ÷ Qt hello, default",
                 f"{mine:.0f} ÷ {peer_ms:.0f} ms = {mine / peer_ms:.2f}", "≤ 0.4", mine / peer_ms <= 0.4)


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
        ours_with, theirs_with, _, _ = first_frames(probe, [app, "--scale", "1"], peer, runs, with_bus)
        ours_without, theirs_without, _, _ = first_frames(probe, [app, "--scale", "1"], peer, runs, without_bus)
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
