#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later
"""Steady songs with known whole-number tempi, and how far the analysis is from them.

    steady_songs.py make DIR                 writes the songs (about 40 MB) and DIR/songs.json
    steady_songs.py check --cli KORVANI_CLI DIR [--jobs N]

A song is drums, bass and chords on an exact grid at its tempo, 60 to 180 BPM, in one of
several grooves (four on the floor, half time, a broken beat, a shuffle felt in threes) and
encoded in WAV, FLAC or a lossy format at a modest bit rate. `check` analyses every file
with korvani-cli and reports, for each song, whether the tempo the card shows is exact, one
factor button away (half, double, 2/3, 3/2), or one click on the fine measurement away, and
whether the fine measurement is offered on a song whose shown tempo is already exact.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

import numpy as np

RATE = 44100
# Whole tempi over 60 to 180, with the fast ones lossy files tend to miss by one.
TEMPI = [60, 63, 67, 70, 72, 75, 78, 80, 84, 87, 90, 93, 95, 98, 100, 104, 108, 110, 112, 115, 118,
         120, 122, 124, 126, 128, 130, 133, 136, 140, 142, 145, 148, 150, 155, 160, 164, 165, 168, 170,
         172, 174, 176, 180]
GROOVES = ["four", "half", "broken", "shuffle"]
FORMATS = [
    ("wav", []),
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "128k"]),
    ("m4a", ["-c:a", "aac", "-b:a", "96k"]),
    ("ogg", ["-c:a", "libvorbis", "-q:a", "2"]),
    ("flac", []),
    ("opus", ["-c:a", "libopus", "-b:a", "64k"]),
    ("aac", ["-c:a", "aac", "-b:a", "96k", "-f", "adts"]),
]
PROGRESSIONS = [[0, 5, 7, 3], [9, 5, 0, 7], [2, 7, 0, 9], [4, 0, 7, 9]]


def envelope(n, attack, decay):
    t = np.arange(n) / RATE
    return np.minimum(1.0, t / max(attack, 1e-4)) * np.exp(-t / decay)


def add(out, at, sound, gain=1.0):
    start = int(round(at * RATE))
    if start >= len(out):
        return
    end = min(len(out), start + len(sound))
    out[start:end] += gain * sound[: end - start]


def kick():
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    freq = 45 + 90 * np.exp(-t / 0.04)
    return np.sin(2 * np.pi * np.cumsum(freq) / RATE) * envelope(n, 0.001, 0.12)


def snare(rng):
    n = int(0.25 * RATE)
    t = np.arange(n) / RATE
    return (0.6 * rng.standard_normal(n) + 0.4 * np.sin(2 * np.pi * 190 * t)) * envelope(n, 0.001, 0.06)


def hat(rng):
    n = int(0.06 * RATE)
    noise = rng.standard_normal(n)
    noise = np.diff(noise, prepend=0.0)  # bright
    return noise * envelope(n, 0.0005, 0.012)


def tone(freq, seconds, decay, harmonics=3):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    wave = sum(np.sin(2 * np.pi * freq * h * t) / h for h in range(1, harmonics + 1))
    return wave * envelope(n, 0.005, decay)


def song(bpm, groove, seed, seconds):
    rng = np.random.default_rng(seed)
    beat = 60.0 / bpm
    n = int(seconds * RATE)
    out = np.zeros(n)
    k, s, h = kick(), snare(rng), hat(rng)
    root = 40 + seed % 12  # MIDI note of the key's bass
    progression = PROGRESSIONS[seed % len(PROGRESSIONS)]
    intro_beats = 8 if seed % 3 == 0 else 0  # some songs open with chords alone
    beats = int(seconds / beat)
    for b in range(beats):
        t = b * beat
        bar, pos = divmod(b, 4)
        chord = progression[bar % len(progression)]
        if pos == 0:
            for interval in (0, 4 if seed % 2 else 3, 7):
                freq = 440 * 2 ** ((root + 24 + chord + interval - 69) / 12)
                add(out, t, tone(freq, 4 * beat, 2.5 * beat, 2), 0.08)
        bass = 440 * 2 ** ((root + chord - 69) / 12)
        if b < intro_beats:
            continue
        if groove == "four":
            add(out, t, k, 0.9)
            if pos in (1, 3):
                add(out, t, s, 0.5)
            add(out, t + beat / 2, h, 0.25)
            add(out, t + beat / 2, tone(bass, beat / 2, beat / 3), 0.3)
        elif groove == "half":
            if pos == 0:
                add(out, t, k, 0.9)
            if pos == 2:
                add(out, t, s, 0.6)
            for q in range(2):
                add(out, t + q * beat / 2, h, 0.2)
            add(out, t, tone(bass, beat, beat / 2), 0.3)
        elif groove == "broken":
            if pos in (0, 2):
                add(out, t, k, 0.9)
            if pos == 2:
                add(out, t + 3 * beat / 4, k, 0.6)
            if pos in (1, 3):
                add(out, t, s, 0.55)
            for q in range(4):
                add(out, t + q * beat / 4, h, 0.12 if q % 2 else 0.2)
            add(out, t, tone(bass, beat * 0.75, beat / 2), 0.3)
        else:  # shuffle: every beat in three
            add(out, t, k, 0.8 if pos in (0, 2) else 0.4)
            if pos in (1, 3):
                add(out, t, s, 0.5)
            add(out, t, h, 0.2)
            add(out, t + 2 * beat / 3, h, 0.15)
            add(out, t + 2 * beat / 3, tone(bass, beat / 3, beat / 4), 0.25)
    out /= max(1e-9, np.max(np.abs(out))) / 0.8
    # A little stereo width, so the files are two-channel like real ones.
    return np.stack([out, np.roll(out, 7)], axis=1).astype(np.float32)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    songs = []
    for i, bpm in enumerate(TEMPI):
        groove = GROOVES[i % len(GROOVES)]
        extension, codec = FORMATS[i % len(FORMATS)]
        seconds = 75 + (i * 7) % 50
        name = f"song{i:02d}_{bpm}bpm_{groove}.{extension}"
        audio = song(bpm, groove, i, seconds)
        raw = os.path.join(folder, f".song{i:02d}.f32")
        audio.tofile(raw)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "f32le", "-ar", str(RATE), "-ac", "2", "-i", raw]
                       + codec + [os.path.join(folder, name)], check=True)
        os.remove(raw)
        songs.append({"file": name, "bpm": bpm, "groove": groove, "seconds": seconds})
        print(name, flush=True)
    with open(os.path.join(folder, "songs.json"), "w") as out:
        json.dump(songs, out, indent=1)


# The card's factor buttons (ui/model/tempo_factors.cpp): bpm × n ÷ d to two decimals.
FACTORS = {"½": (1, 2), "×2": (2, 1), "×2/3": (2, 3), "×3/2": (3, 2)}


def hundredths(value):
    return np.floor(value * 100 + 0.5) / 100


def analyse(cli, path):
    run = subprocess.run([cli, "analyze", path], capture_output=True, text=True, check=False)
    lines = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
    if not lines:
        sys.exit(f"korvani-cli gave nothing for {path}: {run.stderr}")
    return lines[-1]


def check(cli, folder, jobs):
    with open(os.path.join(folder, "songs.json")) as listing:
        songs = json.load(listing)
    if not songs:
        sys.exit("no songs: run make first")
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        lines = list(pool.map(lambda s: analyse(cli, os.path.join(folder, s["file"])), songs))
    counts = {"exact": 0, "factor": 0, "chip": 0, "missed": 0, "chipOnExact": 0, "oldReach": 0}
    for s, line in zip(songs, lines):
        true, shown = s["bpm"], line.get("bpm", 0)
        fine = (line.get("result") or {}).get("fineTempo") or {}
        offer = fine.get("offer")
        how = None
        if shown == true:
            how = "exact"
        else:
            for label, (n, d) in FACTORS.items():
                if min(400, max(20, hundredths(shown * n / d))) == true:
                    how = label
                    break
            if how is None and offer == true:
                how = "chip"
        if how in ("exact", "½", "×2"):
            counts["oldReach"] += 1
        counts["exact" if how == "exact" else "factor" if how in FACTORS else "chip" if how == "chip" else "missed"] += 1
        if shown == true and offer is not None:
            counts["chipOnExact"] += 1
        print(f"{s['file']:34} true {true:3} shown {shown:7} fine {fine.get('bpm', '-')!s:7} "
              f"offer {offer if offer is not None else '-'!s:6} {how or 'MISSED'}")
    total = len(songs)
    print(f"\n{total} songs: exact {counts['exact']}, one factor away {counts['factor']}, "
          f"one chip click away {counts['chip']}, missed {counts['missed']}; "
          f"chip offered on an exact tempo: {counts['chipOnExact']}")
    print(f"exact or one click away with only ½ and ×2: {counts['oldReach']} of {total}")
    return 0 if counts["missed"] == 0 and counts["chipOnExact"] == 0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    make_parser = sub.add_parser("make")
    make_parser.add_argument("folder")
    check_parser = sub.add_parser("check")
    check_parser.add_argument("--cli", required=True)
    check_parser.add_argument("--jobs", type=int, default=3)
    check_parser.add_argument("folder")
    args = parser.parse_args()
    if args.command == "make":
        make(args.folder)
        return 0
    return check(args.cli, args.folder, args.jobs)


if __name__ == "__main__":
    sys.exit(main())
