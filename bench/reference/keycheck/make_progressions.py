#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Writes chord progressions in all 24 keys as raw float32 files for the key cross-check
comparison and prints their manifest ("<path> <rate> <channels>" per line).

Each key gets I IV V7 I vi ii V I (major) or i iv V i VI ii° V i (minor, with the raised
leading tone in V), two seconds per chord, voiced with a bass note and a triad of decaying
harmonic tones, at three formats: 44.1 kHz stereo, 48 kHz mono and 22.05 kHz stereo.

`--wide` adds what real files bring and the short progressions do not: pieces of two to
four minutes (the progression repeated with a drum-like noise layer), pieces that modulate
(a fifth, a tone, the relative key) halfway, quiet intros (20 s at -50 dB before the music),
and every one of those also through a lossy codec (AAC in M4A and raw ADTS, MP3, Ogg
Vorbis, Opus), decoded back with ffmpeg so both sides get the same decoded samples.
"""
import argparse
import os
import subprocess

import numpy as np

NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
MAJOR = [(0, [0, 4, 7]), (5, [0, 4, 7]), (7, [0, 4, 7, 10]), (0, [0, 4, 7]),
         (9, [0, 3, 7]), (2, [0, 3, 7]), (7, [0, 4, 7]), (0, [0, 4, 7])]
MINOR = [(0, [0, 3, 7]), (5, [0, 3, 7]), (7, [0, 4, 7]), (0, [0, 3, 7]),
         (8, [0, 4, 7]), (2, [0, 3, 6]), (7, [0, 4, 7]), (0, [0, 3, 7])]
FORMATS = [(44100, 2), (48000, 1), (22050, 2)]
CHORD_SECONDS = 2.0


def tone(freq, rate, length, rng):
    t = np.arange(length) / rate
    out = np.zeros(length)
    for k in range(1, 7):
        if freq * k >= rate / 2:
            break
        out += np.sin(2 * np.pi * freq * k * t + rng.uniform(0, 2 * np.pi)) / k
    return out * np.exp(-t * 1.2)


def progression(tonic, minor, rate, channels, rng):
    length = int(CHORD_SECONDS * rate)
    chords = MINOR if minor else MAJOR
    out = np.zeros((len(chords) * length, channels))
    for i, (degree, shape) in enumerate(chords):
        root = tonic + degree
        block = np.zeros((length, channels))
        bass = 440.0 * 2 ** ((root % 12 + 36 - 57) / 12)  # octave 2
        for c in range(channels):
            block[:, c] += 0.5 * tone(bass, rate, length, rng)
        for j, interval in enumerate(shape):
            f = 440.0 * 2 ** ((root % 12 + 48 + interval - 57) / 12)  # octave 3-4
            pan = (j + 1) / (len(shape) + 1)
            voice = 0.3 * tone(f, rate, length, rng)
            if channels == 1:
                block[:, 0] += voice
            else:
                block[:, 0] += voice * (1 - pan) * 2
                block[:, 1] += voice * pan * 2
        out[i * length:(i + 1) * length] = block
    out += rng.normal(0, 0.003, out.shape)  # a little noise floor
    return (out / np.max(np.abs(out)) * 0.8).astype(np.float32)


CODECS = [
    ("m4a", ["-c:a", "aac", "-b:a", "128k"]),
    ("aac", ["-c:a", "aac", "-b:a", "96k", "-f", "adts"]),
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "128k"]),
    ("ogg", ["-c:a", "libvorbis", "-q:a", "3"]),
    ("opus", ["-c:a", "libopus", "-b:a", "96k"]),
]


def drums(length, rate, channels, rng, bpm=100.0):
    """A noise hit on every beat: broadband energy the chroma has to see through."""
    out = np.zeros((length, channels))
    hit = rng.normal(0, 1, int(0.08 * rate)) * np.exp(-np.arange(int(0.08 * rate)) / (0.015 * rate))
    step = int(rate * 60 / bpm)
    for at in range(0, length - len(hit), step):
        out[at:at + len(hit)] += 0.25 * hit[:, None]
    return out


def long_piece(tonic, minor, rate, channels, rng, seconds):
    block = progression(tonic, minor, rate, channels, rng).astype(np.float64)
    repeats = int(np.ceil(seconds * rate / len(block)))
    out = np.concatenate([block] * repeats)[: int(seconds * rate)]
    out += drums(len(out), rate, channels, rng)
    return (out / np.max(np.abs(out)) * 0.8).astype(np.float32)


def modulating(tonic, minor, shift, to_minor, rate, channels, rng):
    first = long_piece(tonic, minor, rate, channels, rng, 48)
    second = long_piece((tonic + shift) % 12, to_minor, rate, channels, rng, 48)
    return np.concatenate([first, second])


def quiet_intro(piece, rate, rng):
    intro_length = int(20 * rate)
    intro = piece[:intro_length] * 10 ** (-50 / 20) / 0.8
    return np.concatenate([intro + rng.normal(0, 1e-4, intro.shape), piece]).astype(np.float32)


def through_codec(samples, rate, channels, extension, codec, folder, stem):
    """The samples encoded and decoded again, as the program would decode the lossy file."""
    raw = os.path.join(folder, stem + ".in.f32")
    encoded = os.path.join(folder, stem + "." + extension)
    samples.tofile(raw)
    layout = ["-f", "f32le", "-ar", str(rate), "-ac", str(channels)]
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + layout + ["-i", raw] + codec + [encoded], check=True)
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", encoded, "-f", "f32le", "-ar", str(rate), "-ac",
                              str(channels), "-"], check=True, capture_output=True).stdout
    os.remove(raw)
    os.remove(encoded)
    return np.frombuffer(decoded, dtype=np.float32)


def wide(folder, rng):
    """The wider set; yields (name, samples, rate, channels)."""
    for tonic in range(0, 12, 1):
        for minor in (False, True):
            key = f"{NOTES[tonic].replace('#', 's')}_{'minor' if minor else 'major'}"
            rate, channels = [(44100, 2), (48000, 2), (44100, 1)][tonic % 3]
            seconds = 120 + 30 * (tonic % 5)
            yield f"long_{key}_{seconds}s", long_piece(tonic, minor, rate, channels, rng, seconds), rate, channels
            shift, to_minor = [(7, minor), (2, minor), (9 if not minor else 3, not minor)][tonic % 3]
            yield f"modulating_{key}_by{shift}", modulating(tonic, minor, shift, to_minor, rate, channels, rng), rate, channels
            if tonic % 2 == 0:
                piece = long_piece(tonic, minor, rate, channels, rng, 60)
                yield f"quiet_intro_{key}", quiet_intro(piece, rate, rng), rate, channels
    # Modulations whose two keys weigh almost the same: the change moves across the middle in
    # small steps, so somewhere the answer tips from one key to the other. Two detectors that
    # differ in any step tip at different places.
    for tonic, minor, shift, to_minor in [(1, False, 7, False), (7, True, 6, True), (3, False, 5, False)]:
        first = long_piece(tonic, minor, 48000, 2, rng, 90)
        second = long_piece((tonic + shift) % 12, to_minor, 48000, 2, rng, 90)
        key = f"{NOTES[tonic].replace('#', 's')}_{'minor' if minor else 'major'}"
        for percent in range(40, 61, 2):
            at = int(len(first) * percent / 100)
            piece = np.concatenate([first[:at], second[at:]])
            yield f"tipping_{key}_by{shift}_at{percent}", piece, 48000, 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, help="folder for the .f32 files")
    parser.add_argument("--wide", action="store_true", help="add long, modulating, quiet-intro and lossy pieces")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = np.random.default_rng(7)
    if args.wide:
        for i, (name, samples, rate, channels) in enumerate(wide(args.out, rng)):
            variants = [("pcm", samples)]
            extension, codec = CODECS[i % len(CODECS)]
            variants.append((extension, through_codec(samples, rate, channels, extension, codec, args.out, name)))
            for label, data in variants:
                path = os.path.join(args.out, f"{name}_{label}_{rate}_{channels}ch.f32")
                data.astype(np.float32).tofile(path)
                print(f"{path} {rate} {channels}", flush=True)
    for rate, channels in FORMATS:
        for tonic in range(12):
            for minor in (False, True):
                name = f"{NOTES[tonic].replace('#', 's')}_{'minor' if minor else 'major'}_{rate}_{channels}ch.f32"
                path = os.path.join(args.out, name)
                progression(tonic, minor, rate, channels, rng).tofile(path)
                print(f"{path} {rate} {channels}")


if __name__ == "__main__":
    main()
