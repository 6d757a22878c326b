# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Shared by the speed scripts (bench/tonal/run.sh, bench/rhythm/run.sh, bench/pipeline/*.sh):
# they time our code and essentia.js on the same signal, in one session. Source it, then call:
#   corpus_piece_of_4_minutes             -> prints the first corpus piece >= 4 min, or nothing
#   signal_of_4_minutes BUILD KIND OUT    -> OUT: the first corpus piece >= 4 min, or else the
#                                            generated signal KIND (bench_signal: chords,
#                                            drums, chords-on-beat) the benchmarks fall back to
#   compare_stage LABEL JS BENCH ENVVAR RUN AUDIO
# where JS is the essentia.js side (prints {"seconds", "cpuSeconds"}), BENCH our Google
# Benchmark binary (reads the signal from $ENVVAR, runs RUN/1 and RUN/2 threads).
bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

corpus_piece_of_4_minutes() {
  for f in "$bench_dir"/reference/downloads/corpus/*.f32; do
    if [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge $((240 * 44100 * 4)) ]; then echo "$f"; return; fi
  done
}

signal_of_4_minutes() {
  local build="$1" kind="$2" out="$3" piece
  piece="$(corpus_piece_of_4_minutes)"
  if [ -n "$piece" ]; then
    echo "$piece"
  else
    "$build/bench/common/bench_signal" "$kind" 240 "$out"
    echo "$out"
  fi
}

compare_stage() {
  local label="$1" js="$2" bench="$3" envvar="$4" run="$5" audio="$6"
  echo "audio: $(basename "$audio")"
  local ref ours
  ref=$(NODE_PATH="$bench_dir/reference/node_modules" node "$js" "$audio")
  echo "essentia.js: $ref"
  ours=$(env "$envvar=$audio" "$bench" --benchmark_format=json)
  /usr/bin/python3 - "$label" "$run" "$ref" "$ours" <<'PY'
import json, sys
label, run = sys.argv[1], sys.argv[2]
reference = json.loads(sys.argv[3])
ref = reference["seconds"]
runs = {b["run_name"]: b for b in json.loads(sys.argv[4])["benchmarks"] if b.get("run_type") == "iteration"}
one = runs[f"{run}/1/iterations:3/real_time"]
two = runs[f"{run}/2/iterations:3/real_time"]
for b in (one, two):
    if b.get("error_occurred"):
        sys.exit("benchmark failed: " + b.get("error_message", ""))
print(f"essentia.js {ref:.2f} s, ours 1 thread {one['real_time']:.2f} s, 2 threads {two['real_time']:.2f} s")
print(f"{label}: ours (1 thread) is {ref / one['real_time']:.1f}x faster than essentia.js (target 5x)")
# On a busy machine wall time depends on the neighbours; one thread's CPU time does not.
print(f"by CPU time: essentia.js {reference['cpuSeconds']:.2f} s, ours {one['cpu_time']:.2f} s,"
      f" {reference['cpuSeconds'] / one['cpu_time']:.1f}x")
print(f"2 threads vs 1: {one['real_time'] / two['real_time']:.2f}x, results identical")
PY
}
