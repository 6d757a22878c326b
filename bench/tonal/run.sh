#!/usr/bin/env bash
# Speed of the tonal stage against essentia.js on the same 4-minute signal, in one session:
#   bench/tonal/run.sh <release build dir> [audio.f32]
# Without an audio file the first corpus piece of at least 4 minutes is used
# (bench/reference/downloads/corpus), else a generated one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../stage_speed.sh"
build="$1"
audio="${2:-$(corpus_piece_of_4_minutes)}"
if [ -z "$audio" ]; then
  audio="$build/bench/tonal/generated.f32"
  node -e "
    const n=240*44100, x=new Float32Array(n); let s=1;
    for (let i=0;i<n;i++){const t=i/44100, r=[0,5,7,9,2,7,0,4][Math.floor(t/2)%8]; let v=0;
      for (const d of [0,4,7]) v+=0.1*Math.sin(2*Math.PI*130.81*Math.pow(2,(r+d)/12)*t);
      s=(s*1664525+1013904223)>>>0; x[i]=v+0.01*(s/4294967296-0.5);}
    require('fs').writeFileSync('$audio', Buffer.from(x.buffer));"
fi
compare_stage "tonal stage" "$here/essentia_stage.js" "$build/bench/tonal/tonal_bench" KORVANI_TONAL_BENCH_AUDIO tonalStage "$audio"
