#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# The program's whole analysis of one file from the command line against essentia.js running
# the analysis job's steps on the same music, in one session, process against process:
#   bench/pipeline/cli_speed.sh <release build dir> [audio.f32]
# The audio is chosen as run.sh chooses it (a corpus piece of at least 4 minutes, else the
# generated chords on a beat). Its first 4 minutes become a stereo WAV (right channel at
# 0.9) for `korvani-cli analyze`, which starts up, decodes, finds Sample 0, analyses and
# cross-checks the key; essentia.js gets the mono samples as they are and starts up,
# loads its WebAssembly build and measures (reference/pipeline/essentia_side.js). Wall time
# is the figure (target: ours at least 20x faster); CPU time follows.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../common/stage_speed.sh"
build="$1"
cli="$build/tools/korvani-cli/korvani-cli"
[ -x "$cli" ] || { echo "$cli is missing: cmake --build $build --target korvani-cli" >&2; exit 2; }
work="$build/bench/pipeline/cli"
mkdir -p "$work"
audio="${2:-$(signal_of_4_minutes "$build" chords-on-beat "$work/generated.f32")}"
echo "audio: $(basename "$audio") (first 4 minutes)"
head -c $((240 * 44100 * 4)) "$audio" > "$work/mono.f32"
ffmpeg -v error -y -f f32le -ar 44100 -ac 1 -i "$work/mono.f32" -af "pan=stereo|c0=c0|c1=0.9*c0" \
  -c:a pcm_f32le "$work/track.wav"
echo "{\"inputs\": [{\"name\": \"track\", \"file\": \"$work/mono.f32\"}]}" > "$work/manifest.json"
/usr/bin/python3 - "$cli" "$work" "$here/../reference/pipeline/essentia_side.js" <<'PY'
import json, os, statistics, subprocess, sys, time
cli, work, essentia_side = sys.argv[1:4]

def timed(command):
    """Wall and CPU seconds (user + system, every thread) of one process, and its output."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{command[0]} failed ({status})")
    return wall, usage.ru_utime + usage.ru_stime, output

# Ours three times, the median counts; essentia.js, which takes minutes, once in between.
ours = [timed([cli, "analyze", os.path.join(work, "track.wav")])]
reference = timed(["node", essentia_side, os.path.join(work, "manifest.json"), os.path.join(work, "essentia.json")])
ours += [timed([cli, "analyze", os.path.join(work, "track.wav")]) for _ in range(2)]
line = json.loads(ours[0][2].decode().splitlines()[0])
if line.get("status") != "ready":
    sys.exit(f"korvani-cli did not finish the track: {line.get('status')}: {line.get('message')}")
wall = statistics.median(w for w, _, _ in ours)
cpu = statistics.median(c for _, c, _ in ours)
print(f"korvani-cli analyze: {wall:.2f} s wall, {cpu:.2f} s CPU (median of 3; runs "
      + ", ".join(f"{w:.2f}" for w, _, _ in ours) + f" s); bpm {line.get('bpm')}, key {line.get('key')}")
print(f"essentia.js pipeline: {reference[0]:.2f} s wall, {reference[1]:.2f} s CPU (node process)")
ratio = reference[0] / wall
print(f"by wall time: korvani-cli is {ratio:.1f}x faster than essentia.js (target 20x: {'met' if ratio >= 20 else 'MISSED'})")
print(f"by CPU time: {reference[1] / cpu:.1f}x")
PY
