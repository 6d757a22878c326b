#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# The program's whole analysis of one file from the command line against essentia.js running
# the analysis job's steps on the same music, in one session, process against process:
#   bench/pipeline/cli_speed.sh <release build dir> [audio.f32] [minutes] [runs]
# The audio is chosen as run.sh chooses it (a corpus piece of at least 4 minutes, else the
# generated chords on a beat). For longer tracks (minutes, default 4; 19.5 is the longest
# stereo 44.1 kHz track the session's 400 MiB hold) the corpus pieces follow one another,
# each once, and the music repeats from the start when they run out. The track becomes a
# stereo 16-bit WAV (right channel at 0.9) for `korvani-cli analyze`, which starts up, decodes,
# finds Sample 0, analyses and cross-checks the key; essentia.js gets the mono samples as
# they are and starts up, loads its WebAssembly build and measures
# (reference/pipeline/essentia_side.js). Each side runs `runs` times (default 3), in turns,
# and min and median are given. CPU time leads (user + system over all threads, target: ours
# at least 20x below), since neighbours on a shared machine change it least; wall time
# follows (target 30x on two cores). CLI_SPEED_CPUS=0,1 runs both sides on those cores
# only (taskset), as on a two-core laptop.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../common/stage_speed.sh"
build="$1"
minutes="${3:-4}"
runs="${4:-3}"
cli="$build/tools/korvani-cli/korvani-cli"
[ -x "$cli" ] || { echo "$cli is missing: cmake --build $build --target korvani-cli" >&2; exit 2; }
work="$build/bench/pipeline/cli"
mkdir -p "$work"
audio="${2:-$(signal_of_4_minutes "$build" chords-on-beat "$work/generated.f32")}"
bytes=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 * 44100 * 4 }')
echo "audio: $(basename "$audio") and what follows it, ${minutes} minutes"
# The chosen piece first, then the other corpus pieces, repeated until the length is reached.
pieces=("$audio")
for f in "$bench_dir"/reference/downloads/corpus/*.f32; do
  [ -f "$f" ] && [ "$f" != "$audio" ] && pieces+=("$f")
done
: > "$work/mono.f32"
while [ "$(stat -c %s "$work/mono.f32")" -lt "$bytes" ]; do
  for f in "${pieces[@]}"; do cat "$f" >> "$work/mono.f32"; [ "$(stat -c %s "$work/mono.f32")" -ge "$bytes" ] && break; done
done
truncate -s "$bytes" "$work/mono.f32"
# 16-bit, as most WAV files are: a 19.5-minute float WAV would pass the 250 MB file limit.
ffmpeg -v error -y -f f32le -ar 44100 -ac 1 -i "$work/mono.f32" -af "pan=stereo|c0=c0|c1=0.9*c0" \
  -c:a pcm_s16le "$work/track.wav"
echo "{\"inputs\": [{\"name\": \"track\", \"file\": \"$work/mono.f32\"}]}" > "$work/manifest.json"
/usr/bin/python3 - "$cli" "$work" "$here/../reference/pipeline/essentia_side.js" "$runs" "${CLI_SPEED_CPUS:-}" <<'PY'
import json, os, statistics, subprocess, sys, time
cli, work, essentia_side, runs, cpus = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
pin = ["taskset", "-c", cpus] if cpus else []

def load():
    return "load " + " ".join(f"{v:.1f}" for v in os.getloadavg())

def timed(command):
    """Wall and CPU seconds (user + system, every thread) of one process, and its output."""
    started = time.perf_counter()
    process = subprocess.Popen(pin + command, stdout=subprocess.PIPE)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{command[0]} failed ({status})")
    return wall, usage.ru_utime + usage.ru_stime, output

print(f"start: {load()}" + (f", both sides on cores {cpus}" if cpus else ""), flush=True)
ours, reference = [], []
for _ in range(runs):
    ours.append(timed([cli, "analyze", os.path.join(work, "track.wav")]))
    reference.append(timed(["node", essentia_side, os.path.join(work, "manifest.json"), os.path.join(work, "essentia.json")]))
line = json.loads(ours[0][2].decode().splitlines()[0])
if line.get("status") != "ready":
    sys.exit(f"korvani-cli did not finish the track: {line.get('status')}: {line.get('message')}")

def figures(results):
    walls = [w for w, _, _ in results]
    cpu = [c for _, c, _ in results]
    return min(walls), statistics.median(walls), min(cpu), statistics.median(cpu)

ow, owm, oc, ocm = figures(ours)
rw, rwm, rc, rcm = figures(reference)
print(f"korvani-cli analyze: CPU min {oc:.2f} s, median {ocm:.2f} s; wall min {ow:.2f} s, median {owm:.2f} s"
      f" ({len(ours)} runs: " + ", ".join(f"{c:.2f}/{w:.2f}" for w, c, _ in ours) + " s CPU/wall)"
      f"; bpm {line.get('bpm')}, key {line.get('key')}")
print(f"essentia.js pipeline: CPU min {rc:.2f} s, median {rcm:.2f} s; wall min {rw:.2f} s, median {rwm:.2f} s"
      f" ({len(reference)} runs)")
cpu_ratio = rcm / ocm
wall_ratio = rwm / owm
print(f"by CPU time (medians): korvani-cli is {cpu_ratio:.1f}x below essentia.js (min against min {rc / oc:.1f}x;"
      f" target 20x: {'met' if cpu_ratio >= 20 else 'MISSED'})")
print(f"by wall time (medians): {wall_ratio:.1f}x (min against min {rw / ow:.1f}x; target 30x on two cores:"
      f" {'met' if wall_ratio >= 30 else 'MISSED'}{'' if cpus else ', not pinned'})")
print(f"CPU seconds per minute of audio: ours {ocm / (os.path.getsize(os.path.join(work, 'mono.f32')) / 4 / 44100 / 60):.3f}")
print(f"end: {load()}")
PY
