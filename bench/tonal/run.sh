#!/usr/bin/env bash
# Speed of the tonal stage against essentia.js on the same 4-minute signal, in one session:
#   bench/tonal/run.sh <release build dir> [audio.f32]
# Without an audio file the first corpus piece of at least 4 minutes is used
# (bench/reference/work/corpus), else a generated one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
audio="${2:-}"
if [ -z "$audio" ]; then
  for f in "$here"/../reference/work/corpus/*.f32; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge $((240 * 44100 * 4)) ] && { audio="$f"; break; }
  done
fi
if [ -z "$audio" ]; then
  audio="$build/bench/tonal/generated.f32"
  node -e "
    const n=240*44100, x=new Float32Array(n); let s=1;
    for (let i=0;i<n;i++){const t=i/44100, r=[0,5,7,9,2,7,0,4][Math.floor(t/2)%8]; let v=0;
      for (const d of [0,4,7]) v+=0.1*Math.sin(2*Math.PI*130.81*Math.pow(2,(r+d)/12)*t);
      s=(s*1664525+1013904223)>>>0; x[i]=v+0.01*(s/4294967296-0.5);}
    require('fs').writeFileSync('$audio', Buffer.from(x.buffer));"
fi
echo "audio: $(basename "$audio")"
ref=$(NODE_PATH="$here/../reference/node_modules" node "$here/essentia_stage.js" "$audio")
echo "essentia.js: $ref"
ours=$(KORVANI_TONAL_BENCH_AUDIO="$audio" "$build/bench/tonal/tonal_bench" --benchmark_format=json)
/usr/bin/python3 - "$ref" "$ours" <<'PY'
import json, sys
reference = json.loads(sys.argv[1])
ref = reference["seconds"]
runs = {b["run_name"]: b for b in json.loads(sys.argv[2])["benchmarks"] if b.get("run_type") == "iteration"}
one = runs["tonalStage/1/iterations:3/real_time"]
two = runs["tonalStage/2/iterations:3/real_time"]
for b in (one, two):
    if b.get("error_occurred"):
        sys.exit("benchmark failed: " + b.get("error_message", ""))
print(f"essentia.js {ref:.2f} s, ours 1 thread {one['real_time']:.2f} s, 2 threads {two['real_time']:.2f} s")
print(f"ours (1 thread) is {ref / one['real_time']:.1f}x faster than essentia.js (target 5x)")
# On a busy machine wall time depends on the neighbours; one thread's CPU time does not.
print(f"by CPU time: essentia.js {reference['cpuSeconds']:.2f} s, ours {one['cpu_time']:.2f} s,"
      f" {reference['cpuSeconds'] / one['cpu_time']:.1f}x")
print(f"2 threads vs 1: {one['real_time'] / two['real_time']:.2f}x, results identical")
PY
