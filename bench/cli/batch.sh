#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# korvani-cli analyze over a generated sample library, every figure measured in this run:
#   bench/cli/batch.sh <release build dir> [files (200)] [lengths in s ("4 10 20 45 90")]
# The library holds `files` files of mixed formats (WAV, FLAC, Ogg Vorbis, MP3, M4A, Opus)
# and the given lengths, each a chord pulsing at its own tempo. Measured, as files per minute:
#   - a shell loop of single-file runs (one process per file, how a folder was done before);
#   - one run with --jobs 1 pinned to one core: one file at a time on one thread, the rate
#     that perfect scaling multiplies by the cores;
#   - --jobs 1, 2, 4 and the default (every usable core), with every core allowed.
# Target: the default run at least 0.8 x cores x the one-core rate (on an otherwise idle
# machine). Every run's output, the shell loop's too, must be the same bytes. Then the peak
# memory (max RSS) of a default run over the library and over ten times as many inputs
# (the library listed ten times): it should depend on the files at once, not on the count.
set -euo pipefail
build="$1"
files="${2:-200}"
lengths="${3:-4 10 20 45 90}"
cli="$build/tools/korvani-cli/korvani-cli"
[ -x "$cli" ] || { echo "$cli is missing: cmake --build $build --target korvani-cli" >&2; exit 2; }
work="$build/bench/cli/batch"
library="$work/library-$files-${lengths// /-}s"
mkdir -p "$library"

# The library: the name says format, length and tempo, so a second run reuses the files.
read -r -a seconds <<< "$lengths"
formats=(wav flac ogg mp3 m4a opus)
for ((i = 0; i < files; i++)); do
  format="${formats[i % ${#formats[@]}]}"
  length="${seconds[i % ${#seconds[@]}]}"
  bpm=$((84 + (i * 7) % 70))
  root=$((196 + (i * 13) % 140))
  file="$library/$(printf '%04d' "$i")-${length}s-${bpm}bpm.$format"
  [ -s "$file" ] && continue
  case "$format" in
    ogg) codec=(-c:a libvorbis -q:a 4) ;;
    mp3) codec=(-c:a libmp3lame -b:a 192k) ;;
    m4a) codec=(-c:a aac -b:a 160k) ;;
    opus) codec=(-c:a libopus -b:a 128k) ;;
    *) codec=() ;;
  esac
  pulse="exp(-6*mod(t\\,60/$bpm))"
  chord="sin(2*PI*$root*t)+0.8*sin(2*PI*$root*1.2599*t)+0.7*sin(2*PI*$root*1.4983*t)"
  ffmpeg -v error -y -f lavfi -i "aevalsrc=0.25*($chord)*$pulse|0.22*($chord)*$pulse:s=44100:d=$length" \
    "${codec[@]}" "$file.tmp.$format"
  mv "$file.tmp.$format" "$file"
done

/usr/bin/python3 - "$cli" "$library" "$work" <<'PY'
import os, re, subprocess, sys, time
cli, library, work = sys.argv[1:4]
paths = sorted(os.path.join(library, name) for name in os.listdir(library) if not name.startswith("."))
count = len(paths)
help_text = subprocess.run([cli, "analyze", "--help"], capture_output=True, text=True).stdout
cores = int(re.search(r"default: the (\d+) cores", help_text).group(1))
one_core = sorted(os.sched_getaffinity(0))[0]

def load():
    return "load average " + ", ".join(f"{x:.2f}" for x in os.getloadavg())

def timed(command, output):
    """Wall seconds, CPU seconds and peak RSS (MiB) of one process; its output into `output`."""
    started = time.perf_counter()
    with open(output, "wb") as out:
        process = subprocess.Popen(command, stdout=out)
        _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"{' '.join(command[:4])} ... failed ({status})")
    return time.perf_counter() - started, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024

def rate(wall):
    return count * 60 / wall

print(f"library: {count} files, {sum(os.path.getsize(p) for p in paths) / 2**20:.0f} MiB; "
      f"{cores} usable cores (of {os.cpu_count()} on the machine); {load()}")

# The shell loop: one process per file, as `for f in *; do korvani-cli analyze "$f"; done`.
loop_output = os.path.join(work, "loop.jsonl")
started = time.perf_counter()
with open(loop_output, "wb") as out:
    for path in paths:
        subprocess.run([cli, "analyze", path], stdout=out, check=True)
loop_wall = time.perf_counter() - started
print(f"shell loop of single-file runs: {rate(loop_wall):8.1f} files/min ({loop_wall:.1f} s)")

runs = {}
cpus = {}
reference = None  # the one-core run's lines, which every other run must repeat
for number, (label, command) in enumerate( [("--jobs 1, one core", ["taskset", "-c", str(one_core), cli, "analyze", "--jobs", "1"]),
                       ("--jobs 1", [cli, "analyze", "--jobs", "1"]),
                       ("--jobs 2", [cli, "analyze", "--jobs", "2"]),
                       ("--jobs 4", [cli, "analyze", "--jobs", "4"]),
                       (f"default ({cores} at once)", [cli, "analyze"])]):
    output = os.path.join(work, f"run-{number}.jsonl")
    wall, cpu, rss = timed(command + [library], output)
    runs[label] = wall
    cpus[label] = cpu
    reference = reference or output
    same = open(output, "rb").read() == open(reference, "rb").read()
    print(f"{label:<24} {rate(wall):8.1f} files/min ({wall:.1f} s wall, {cpu:.1f} s CPU, {rss:.0f} MiB peak)"
          f"{'' if same else '  OUTPUT DIFFERS from the one-core run'}")
    if not same:
        sys.exit(1)
loop_lines = open(loop_output, "rb").read()
if loop_lines != open(reference, "rb").read():
    sys.exit("the shell loop's lines differ from the runs of the whole folder")

single = rate(runs["--jobs 1, one core"])
every = rate(runs[f"default ({cores} at once)"])
ratio = every / (cores * single)
print(f"default vs the shell loop: {every / rate(loop_wall):.1f}x; vs --jobs 1: {every / rate(runs['--jobs 1']):.1f}x")
print(f"default vs {cores} x the one-core rate: {ratio:.2f} (target 0.8 on an idle machine: "
      f"{'met' if ratio >= 0.8 else 'missed'}); {load()}")

# What neighbours on a busy machine do not change: the work the files at once add. Near 1,
# the default run does no more work than one file at a time on one core, so its speed is
# what the cores it gets allow.
extra = cpus[f"default ({cores} at once)"] / cpus["--jobs 1, one core"]
print(f"CPU time of the default run vs the one-core run: {extra:.2f}x")

# Peak memory against the number of inputs: the library once and ten times over.
for times in (1, 10):
    wall, cpu, rss = timed([cli, "analyze"] + [library] * times, os.path.join(work, f"memory-{times}.jsonl"))
    print(f"peak memory, {count * times:5d} files: {rss:6.0f} MiB ({rate(wall) * times:.1f} files/min)")
print(load())
PY
