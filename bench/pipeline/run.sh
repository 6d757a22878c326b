#!/usr/bin/env bash
# Speed of the whole analysis stage against essentia.js running the analysis job's steps on
# the same music, in one session, and the stage's peak memory on a 20-minute mono 96 kHz
# track:
#   bench/pipeline/run.sh <release build dir> [audio.f32]
# The audio is a mono 44.1 kHz float32 file of at least 4 minutes (by default the first
# such corpus piece, bench/reference/downloads/corpus). Its first 4 minutes go to essentia.js
# as they are and to our stage as a decoded stereo track (right channel at 0.9), which
# folds down, resamples (a pass-through at 44.1 kHz), analyses and cross-checks the key.
# Without a corpus, a generated piece (chords on a beat) is used.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
audio="${2:-}"
work="$build/bench/pipeline/work"
mkdir -p "$work"
if [ -z "$audio" ]; then
  for f in "$here"/../reference/downloads/corpus/*.f32; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge $((240 * 44100 * 4)) ] && { audio="$f"; break; }
  done
fi
if [ -z "$audio" ]; then
  audio="$work/generated.f32"
  node -e "
    const n=240*44100, x=new Float32Array(n), beat=60/124; let s=1;
    for (let i=0;i<n;i++){const t=i/44100, r=[0,5,7,9,2,7,0,4][Math.floor(t/2)%8]; let v=0;
      for (const d of [0,4,7]) v+=0.1*Math.sin(2*Math.PI*130.81*Math.pow(2,(r+d)/12)*t);
      const b=t%beat; v+=0.4*Math.sin(2*Math.PI*55*b)*Math.exp(-25*b);
      s=(s*1664525+1013904223)>>>0; x[i]=v+0.01*(s/4294967296-0.5);}
    require('fs').writeFileSync('$audio', Buffer.from(x.buffer));"
fi
echo "audio: $(basename "$audio") (first 4 minutes)"
head -c $((240 * 44100 * 4)) "$audio" > "$work/mono.f32"
ffmpeg -v error -y -f f32le -ar 44100 -ac 1 -i "$work/mono.f32" -af "pan=stereo|c0=c0|c1=0.9*c0" \
  -f f32le "$work/stereo.f32"
export KORVANI_PIPELINE_BENCH_AUDIO="$work/stereo.f32"
echo "{\"inputs\": [{\"name\": \"bench\", \"file\": \"$work/mono.f32\"}]}" > "$work/manifest.json"
node "$here/../reference/pipeline/essentia_side.js" "$work/manifest.json" "$work/essentia.json"
ours=$("$build/bench/pipeline/pipeline_bench" --benchmark_format=json)
/usr/bin/python3 - "$work/essentia.json" "$ours" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.loads(sys.argv[2])["benchmarks"] if b.get("run_type") == "iteration"}
one = runs["analysisStage/1/iterations:3/real_time"]
two = runs["analysisStage/2/iterations:3/real_time"]
for b in (one, two):
    if b.get("error_occurred"):
        sys.exit("benchmark failed: " + b.get("error_message", ""))
print(f"ours: 1 section thread {one['real_time']:.2f} s (CPU {one['process_cpu_s']:.2f} s), "
      f"2 threads {two['real_time']:.2f} s (CPU {two['process_cpu_s']:.2f} s), bpm {one['bpm']:.2f}")
ref = json.load(open(sys.argv[1]))["results"][0]
print(f"essentia.js {ref['seconds']:.2f} s (CPU {ref['cpuSeconds']:.2f} s)")
best = min(one["real_time"], two["real_time"])
print(f"ours is {ref['seconds'] / best:.1f}x faster than essentia.js by wall time (target 10x)")
# On a busy machine wall time depends on the neighbours; CPU time does not.
print(f"by CPU time: {ref['cpuSeconds'] / one['process_cpu_s']:.1f}x (ours over all threads, 1 section thread)")
PY
"$build/bench/pipeline/pipeline_memory" 20
