#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Speed of the whole analysis stage, as the program runs it, against essentia.js running the
# analysis job's steps on the same music, in one session, and the stage's peak memory on a
# 20-minute mono 96 kHz track:
#   bench/pipeline/run.sh <release build dir> [audio.f32]
# The audio is a mono 44.1 kHz float32 file of at least 4 minutes (by default the first
# such corpus piece, bench/reference/downloads/corpus, else the generated chords on a
# beat). Its first 4 minutes go to essentia.js as they are and to our stage as a decoded
# stereo track (right channel at 0.9), which folds down, resamples (a pass-through at
# 44.1 kHz), analyses and cross-checks the key. The figure that leads is CPU time: on a
# shared machine wall time depends on the neighbours, CPU time does not.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../common/stage_speed.sh"
build="$1"
work="$build/bench/pipeline/work"
mkdir -p "$work"
audio="${2:-$(signal_of_4_minutes "$build" chords-on-beat "$work/generated.f32")}"
echo "audio: $(basename "$audio") (first 4 minutes)"
head -c $((240 * 44100 * 4)) "$audio" > "$work/mono.f32"
ffmpeg -v error -y -f f32le -ar 44100 -ac 1 -i "$work/mono.f32" -af "pan=stereo|c0=c0|c1=0.9*c0" \
  -f f32le "$work/stereo.f32"
echo "{\"inputs\": [{\"name\": \"bench\", \"file\": \"$work/mono.f32\"}]}" > "$work/manifest.json"
node "$here/../reference/pipeline/essentia_side.js" "$work/manifest.json" "$work/essentia.json"
ours=$(KORVANI_PIPELINE_BENCH_AUDIO="$work/stereo.f32" "$build/bench/pipeline/pipeline_bench" --benchmark_format=json)
/usr/bin/python3 - "$work/essentia.json" "$ours" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.loads(sys.argv[2])["benchmarks"] if b.get("run_type") == "iteration"}
program = runs["analysisStage/program/iterations:3/real_time"]
one = runs["analysisStage/one_section_thread/iterations:3/real_time"]
for b in (program, one):
    if b.get("error_occurred"):
        sys.exit("benchmark failed: " + b.get("error_message", ""))
ref = json.load(open(sys.argv[1]))["results"][0]
print(f"essentia.js {ref['seconds']:.2f} s (CPU {ref['cpuSeconds']:.2f} s)")
print(f"ours as the program runs it: {program['real_time']:.2f} s (CPU {program['process_cpu_s']:.2f} s over all "
      f"threads), sections on one thread: {one['real_time']:.2f} s (CPU {one['process_cpu_s']:.2f} s), "
      f"bpm {program['bpm']:.2f}")
cpu = ref["cpuSeconds"] / program["process_cpu_s"]
wall = ref["seconds"] / program["real_time"]
print(f"by CPU time: ours is {cpu:.1f}x faster than essentia.js (target 10x: {'met' if cpu >= 10 else 'MISSED'})")
print(f"by wall time: ours is {wall:.1f}x faster than essentia.js (target 10x: {'met' if wall >= 10 else 'MISSED'})")
print(f"the program's threads vs sections on one thread: {one['real_time'] / program['real_time']:.2f}x wall, "
      "results identical")
PY
"$build/bench/pipeline/pipeline_memory" 20
