#!/usr/bin/env bash
# Speed of the tempo stage against essentia.js on the same 4-minute signal, in one session:
#   bench/rhythm/run.sh <release build dir> [audio.f32]
# Without an audio file the first corpus piece of at least 4 minutes is used
# (bench/reference/downloads/corpus), else the benchmark's own generated drum track.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../stage_speed.sh"
build="$1"
audio="${2:-$(corpus_piece_of_4_minutes)}"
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
compare_stage "tempo stage" "$here/essentia_stage.js" "$build/bench/rhythm/rhythm_bench" KORVANI_RHYTHM_BENCH_AUDIO tempoStage "$audio"
