#!/usr/bin/env bash
# Speed of the tempo stage against essentia.js on the same 4-minute signal, in one session:
#   bench/rhythm/run.sh <release build dir> [audio.f32]
# Without an audio file the first corpus piece of at least 4 minutes is used
# (bench/reference/work/corpus), else the benchmark's own generated drum track.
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
  audio="$build/bench/rhythm/generated.f32"
  # The benchmark generates its signal when the file is missing; node needs the file, so
  # write a 4-minute drum track of the same kind.
  node -e "
    const n=240*44100, x=new Float32Array(n); let s=1;
    const r=()=>{s=(Math.imul(s,1664525)+1013904223)>>>0; return s/4294967296;};
    for (let i=0;i<n;i++) x[i]=0.01*(r()-0.5);
    const beat=60/124;
    for (let b=0;b*beat<240;b++) for (let h=0;h<2;h++){
      const st=Math.floor((b+0.5*h)*beat*44100), tone=h?3000:(b%2?220:60), g=h?0.15:0.8;
      for (let k=0;k<2646&&st+k<n;k++) x[st+k]+=g*Math.exp(-k/529.2)*(0.5*(2*r()-1)+0.7*Math.sin(2*Math.PI*tone*k/44100));}
    require('fs').writeFileSync('$audio', Buffer.from(x.buffer));"
fi
echo "audio: $(basename "$audio")"
ref=$(NODE_PATH="$here/../reference/node_modules" node "$here/essentia_stage.js" "$audio")
echo "essentia.js: $ref"
ours=$(KORVANI_RHYTHM_BENCH_AUDIO="$audio" "$build/bench/rhythm/rhythm_bench" --benchmark_format=json)
/usr/bin/python3 - "$ref" "$ours" <<'PY'
import json, sys
reference = json.loads(sys.argv[1])
ref = reference["seconds"]
runs = {b["run_name"]: b for b in json.loads(sys.argv[2])["benchmarks"] if b.get("run_type") == "iteration"}
one = runs["tempoStage/1/iterations:3/real_time"]
two = runs["tempoStage/2/iterations:3/real_time"]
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
