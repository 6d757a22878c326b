#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Start-up time, from spawning the process to its first painted window, against a bare Qt
# Widgets program showing an empty window of the same size (bare_window.cpp):
#   bench/startup/run.sh <release build dir> [program]
# The program defaults to the build's korvani; any program that follows the same exit
# protocol can stand in (the bare one against itself shows the noise). Both run in one
# Xvfb session, interleaved, each run with a fresh runtime and configuration folder; with
# KORVANI_EXIT_AFTER_FIRST_PAINT set they leave with _Exit(0) after their first paint, so
# the wall time of each process is the figure. Target: at most 1.5x the bare window.
# Exits non-zero only when something fails to run, not on the ratio.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <build dir> [program]" >&2; exit 2; }
build="$1"
bare="$build/bench/startup/bare_window"
program="${2:-$build/src/app/korvani}"
[ -x "$bare" ] || { echo "$bare is missing: cmake --build $build --target bare_window" >&2; exit 2; }
[ -x "$program" ] || { echo "$program is missing: cmake --build $build --target korvani" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup installs it)" >&2; exit 2; }

measure=$(cat <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

bare, program = sys.argv[1:3]
WARM_UPS, RUNS, TIMEOUT_S = 2, 15, 60

def timed(executable):
    """Wall seconds from spawn to exit of one start-up, in folders of its own."""
    home = tempfile.mkdtemp(prefix="kvn-startup-")
    try:
        runtime, config = os.path.join(home, "runtime"), os.path.join(home, "config")
        os.mkdir(runtime, 0o700)
        os.mkdir(config, 0o700)
        env = dict(os.environ, KORVANI_EXIT_AFTER_FIRST_PAINT="1", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config)
        started = time.perf_counter()
        process = subprocess.Popen([executable], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            _, errors = process.communicate(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            sys.exit(f"{executable} did not exit within {TIMEOUT_S} s: does it follow KORVANI_EXIT_AFTER_FIRST_PAINT?")
        wall = time.perf_counter() - started
        if process.returncode != 0:
            sys.exit(f"{executable} failed ({process.returncode}):\n{errors.decode(errors='replace')}")
        return wall
    finally:
        shutil.rmtree(home, ignore_errors=True)

sides = {"bare": bare, "program": program}
for _ in range(WARM_UPS):
    for executable in sides.values():
        timed(executable)
times = {name: [] for name in sides}
for run in range(RUNS):
    # Interleaved, each side first every other round, so drift on the machine hits both.
    order = list(sides) if run % 2 == 0 else list(reversed(list(sides)))
    for name in order:
        times[name].append(timed(sides[name]))

def line(label, values):
    median = statistics.median(values)
    print(f"{label}: {median * 1000:.1f} ms median of {len(values)} "
          f"(min {min(values) * 1000:.1f}, max {max(values) * 1000:.1f} ms)")
    return median

bare_median = line(f"bare window ({os.path.basename(bare)})", times["bare"])
program_median = line(f"program ({os.path.basename(program)})", times["program"])
ratio = program_median / bare_median
print(f"start-up to first paint: {ratio:.2f}x the bare window (target at most 1.5x: {'met' if ratio <= 1.5 else 'MISSED'})")
PY
)

# A desktop session has a D-Bus session bus, which Qt's accessibility bridge connects to as the
# window comes up; without one, D-Bus would start a bus for each launch and time that instead.
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- python3 -c "$measure" "$bare" "$program"
