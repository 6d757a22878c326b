#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Two builds of korvani-cli must give the same analysis, byte for byte.

    same_results.py --before OLD/korvani-cli --after NEW/korvani-cli --work DIR
                    [--corpus bench/reference/downloads/corpus]
                    [--packages bench/reference/downloads/pkgs]
                    [--bench-signal BUILD/bench/common/bench_signal] [--ignore NAME]...

A change that is meant to make the analysis cheaper must not change what it answers. This
builds a set of files in every format the program reads (WAV at 16, 24 and 32 bits, FLAC,
MP3, Ogg Vorbis, Opus, AAC in M4A and raw ADTS AAC), from real music (corpus pieces, and
the packaged files as they are shipped) and from generated signals (chords, drums, chords on
a beat, a detuned tone, noise, silence, a clip shorter than a section, and rates from 8 to
96 kHz), runs `korvani-cli analyze` of both builds on each file and compares the output
lines byte for byte. `--ignore NAME` first cuts one field of the result record out of both
lines, for comparing builds of which one adds a field (the rest stays compared as bytes).
Exits non-zero when a line differs, a run fails, or fewer than 20 files were compared.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

RATE = 44100


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", *args], check=True)


def from_f32(source, seconds, out, rate=RATE, codec_args=(), stereo=True, offset=0.0):
    """Encode part of a mono 44.1 kHz float32 file; stereo copies get a right channel at 0.9."""
    pan = ["-af", "pan=stereo|c0=c0|c1=0.9*c0"] if stereo else []
    ffmpeg("-f", "f32le", "-ar", str(RATE), "-ac", "1", "-ss", str(offset), "-t", str(seconds), "-i", str(source),
           *pan, "-ar", str(rate), *codec_args, str(out))


def from_lavfi(graph, seconds, out, codec_args=()):
    ffmpeg("-f", "lavfi", "-i", graph, "-t", str(seconds), *codec_args, str(out))


# (name, container args) for each format the program reads.
FORMATS = [
    ("wav16.wav", ["-c:a", "pcm_s16le"]),
    ("wav24.wav", ["-c:a", "pcm_s24le"]),
    ("wavf32.wav", ["-c:a", "pcm_f32le"]),
    ("flac.flac", ["-c:a", "flac"]),
    ("mp3.mp3", ["-c:a", "libmp3lame", "-b:a", "192k"]),
    ("vorbis.ogg", ["-c:a", "libvorbis", "-q:a", "5"]),
    ("opus.opus", ["-c:a", "libopus", "-b:a", "128k", "-ar", "48000"]),  # Opus runs at 48 kHz
    ("aac.m4a", ["-c:a", "aac", "-b:a", "192k"]),
    ("adts.aac", ["-c:a", "aac", "-b:a", "160k", "-f", "adts"]),
]


def build_files(args, folder):
    """The compared files, made once per work folder."""
    folder.mkdir(parents=True, exist_ok=True)
    made = []

    def make(name, producer):
        path = folder / name
        if not path.exists():
            partial = path.with_name("partial-" + name)
            producer(partial)
            partial.rename(path)
        made.append(path)

    # Generated music, every format once, and a few rates and layouts.
    if args.bench_signal:
        for kind in ("chords", "drums", "chords-on-beat"):
            raw = folder / f"generated-{kind}.f32"
            if not raw.exists():
                subprocess.run([args.bench_signal, kind, "75", str(raw)], check=True)
        chords_on_beat = folder / "generated-chords-on-beat.f32"
        for i, (suffix, codec) in enumerate(FORMATS):
            kind = ("chords", "drums", "chords-on-beat")[i % 3]
            make(f"gen-{kind}-{suffix}", lambda p, k=kind, c=codec: from_f32(folder / f"generated-{k}.f32", 75, p, codec_args=c))
        make("gen-chords-on-beat-mono-8k.wav",
             lambda p: from_f32(chords_on_beat, 60, p, rate=8000, stereo=False, codec_args=["-c:a", "pcm_s16le"]))
        make("gen-chords-on-beat-96k.flac", lambda p: from_f32(chords_on_beat, 60, p, rate=96000, codec_args=["-c:a", "flac"]))
        make("gen-chords-on-beat-48k.opus", lambda p: from_f32(chords_on_beat, 50, p, rate=48000, codec_args=["-c:a", "libopus", "-ar", "48000"]))
        make("gen-clip-4s.wav", lambda p: from_f32(chords_on_beat, 4, p, codec_args=["-c:a", "pcm_s16le"]))
    make("gen-tone-446hz.wav", lambda p: from_lavfi("sine=frequency=446:sample_rate=44100", 40, p, ["-c:a", "pcm_s16le"]))
    make("gen-noise.flac", lambda p: from_lavfi("anoisesrc=color=pink:sample_rate=44100:seed=7", 35, p, ["-c:a", "flac"]))
    make("gen-silence.wav", lambda p: from_lavfi("anullsrc=r=44100:cl=stereo", 30, p, ["-c:a", "pcm_s16le"]))
    make("gen-silence-then-tone.mp3",
         lambda p: from_lavfi("sine=frequency=220:sample_rate=44100,adelay=12s:all=1", 45, p, ["-c:a", "libmp3lame"]))

    # Real music: corpus pieces (decoded from the packages), each into one or two formats.
    pieces = sorted(pathlib.Path(args.corpus).glob("*.f32")) if args.corpus else []
    if args.corpus and not pieces:
        sys.exit(f"no corpus pieces in {args.corpus}: run bench/reference/fetch-corpus.sh first")
    # Every other source, so the set spans the collections.
    chosen, seen = [], set()
    for piece in pieces:
        source = piece.name.split("__")[0]
        if source not in seen:
            seen.add(source)
            chosen.append(piece)
    for i, piece in enumerate(chosen):
        suffix, codec = FORMATS[i % len(FORMATS)]
        seconds = min(150, piece.stat().st_size / 4 / RATE)
        make(f"real-{piece.stem}-{suffix}", lambda p, s=piece, c=codec, n=seconds: from_f32(s, n, p, codec_args=c))
    if pieces:
        longest = max(pieces, key=lambda p: p.stat().st_size)
        # A long stereo track, for the costs that grow with length (import copies, sections).
        make(f"real-long-{longest.stem}.wav", lambda p: from_f32(longest, 600, p, codec_args=["-c:a", "pcm_s16le"]))
        make(f"real-{longest.stem}-48k.m4a",
             lambda p: from_f32(longest, 120, p, rate=48000, offset=60, codec_args=["-c:a", "aac", "-b:a", "256k"]))

    # Real files exactly as they are shipped, one or two of each kind found.
    if args.packages:
        shipped = {}
        for path in sorted(pathlib.Path(args.packages).rglob("*")):
            kind = path.suffix.lower()
            if kind in (".ogg", ".mp3", ".opus", ".wav", ".flac") and path.is_file() and path.stat().st_size > 400_000:
                shipped.setdefault(kind, []).append(path)
        for kind, paths in sorted(shipped.items()):
            for path in paths[:2]:
                link = folder / f"shipped-{path.parent.name}-{path.name}"
                if not link.exists():
                    link.symlink_to(path.resolve())
                made.append(link)
    return made


def cut_field(line, name):
    """The line without `"name":<value>` inside its result record, every other byte kept."""
    key = f'"{name}":'.encode()
    at = line.find(key)
    if at < 0:
        return line
    i = at + len(key)
    depth, in_string = 0, False
    while i < len(line):
        c = line[i:i + 1]
        if in_string:
            if c == b"\\":
                i += 1
            elif c == b'"':
                in_string = False
        elif c == b'"':
            in_string = True
        elif c in b"[{":
            depth += 1
        elif c in b"]}":
            if depth == 0:
                break
            depth -= 1
        elif c == b"," and depth == 0:
            break
        i += 1
    # Take the comma on one side with it.
    if line[i:i + 1] == b",":
        return line[:at] + line[i + 1:]
    if line[at - 1:at] == b",":
        return line[:at - 1] + line[i:]
    return line[:at] + line[i:]


def analyse(cli, path, ignored):
    run = subprocess.run([cli, "analyze", str(path)], capture_output=True, check=False)
    if run.returncode != 0:
        sys.exit(f"{cli} failed on {path.name} ({run.returncode}): {run.stderr.decode(errors='replace')}")
    line = run.stdout
    for name in ignored:
        line = cut_field(line, name)
    return line


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--corpus")
    parser.add_argument("--packages")
    parser.add_argument("--bench-signal")
    parser.add_argument("--ignore", action="append", default=[])
    args = parser.parse_args()

    files = build_files(args, pathlib.Path(args.work) / "files")
    # Copies, so a rebuild while the comparison runs cannot change a side halfway.
    for side in ("before", "after"):
        copy = pathlib.Path(args.work) / f"korvani-cli-{side}"
        partial = copy.with_name(copy.name + ".partial")
        shutil.copy2(getattr(args, side), partial)
        partial.replace(copy)  # a copy still running elsewhere keeps its own file
        setattr(args, side, str(copy))
    differing, statuses = [], {}
    for path in files:
        before = analyse(args.before, path, args.ignore)
        after = analyse(args.after, path, args.ignore)
        status = b"ready" if b'"status":"ready"' in before else b"error"
        statuses[status] = statuses.get(status, 0) + 1
        same = before == after
        print(f"{'same' if same else 'DIFFERENT':9} {status.decode():5} {path.name}", flush=True)
        if not same:
            differing.append(path.name)
            (pathlib.Path(args.work) / f"{path.name}.before.json").write_bytes(before)
            (pathlib.Path(args.work) / f"{path.name}.after.json").write_bytes(after)
    print(f"{len(files)} files ({', '.join(f'{n} {s.decode()}' for s, n in sorted(statuses.items()))}): "
          f"{len(files) - len(differing)} identical, {len(differing)} different")
    if len(files) < 20:
        sys.exit("comparison refused: fewer than 20 files")
    if differing:
        sys.exit("results differ: " + ", ".join(differing))


if __name__ == "__main__":
    main()
