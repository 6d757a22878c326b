#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Writes chord progressions in all 24 keys as raw float32 files for the key cross-check
comparison and prints their manifest ("<path> <rate> <channels>" per line).

Each key gets I IV V7 I vi ii V I (major) or i iv V i VI ii° V i (minor, with the raised
leading tone in V), two seconds per chord, voiced with a bass note and a triad of decaying
harmonic tones, at three formats: 44.1 kHz stereo, 48 kHz mono and 22.05 kHz stereo.
"""
import argparse
import os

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True, help="folder for the .f32 files")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = np.random.default_rng(7)
    for rate, channels in FORMATS:
        for tonic in range(12):
            for minor in (False, True):
                name = f"{NOTES[tonic].replace('#', 's')}_{'minor' if minor else 'major'}_{rate}_{channels}ch.f32"
                path = os.path.join(args.out, name)
                progression(tonic, minor, rate, channels, rng).tofile(path)
                print(f"{path} {rate} {channels}")


if __name__ == "__main__":
    main()
