#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Runs the tonal comparison: builds a manifest of sections, runs essentia.js and our
program on it, and prints the agreement figures (compare.py).

  run_comparison.py --ours <reference_tonal_ours> --work <dir> [--ci] [--corpus <dir>]

--ci compares the small fixed set of generated signals (the ctest); without it the full
generated set is compared, plus up to four 15-second sections of every corpus piece. The
generated and the corpus group must each meet the targets.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no caches in the source tree (the REUSE lint reads it)
import compare  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402

HERE = os.path.dirname(os.path.realpath(__file__))
RATE = 44100


def sections(length, seconds):
    """Back-to-back stretches; a last one under 3 s joins the one before."""
    size = max(1, int(RATE * seconds + 0.5))
    out = [[s, min(length, s + size)] for s in range(0, length, size)]
    if len(out) > 1 and out[-1][1] - out[-1][0] < RATE * 3:
        out.pop()
        out[-1][1] = length
    return out


def section_entry(start, end, reference):
    windows = [[start + s, start + e] for s, e in sections(end - start, 5)]
    return {"start": start, "end": end, "reference": reference, "windows": windows}


def reference_for(name):
    # Detuned signals are analysed at their own tuning, as the stage would after measuring it.
    if name.startswith("detuned_"):
        cents = float(name.split("_")[1][1:]) * (1 if name.split("_")[1][0] == "p" else -1)
        return 440 * 2 ** (cents / 1200)
    if name.endswith("_432"):
        return 432.0
    return 440.0


def generated_inputs(folder):
    inputs = []
    for path in sorted(glob.glob(os.path.join(folder, "*.f32"))):
        name = os.path.basename(path)[:-4]
        length = os.path.getsize(path) // 4
        ref = reference_for(name)
        inputs.append({"name": name, "file": path, "group": "generated",
                       "sections": [section_entry(s, e, ref) for s, e in sections(length, 15)]})
    return inputs


def corpus_inputs(folder, per_piece=4):
    inputs = []
    size = 15 * RATE
    for path in sorted(glob.glob(os.path.join(folder, "*.f32"))):
        length = os.path.getsize(path) // 4
        if length < size:
            continue
        count = min(per_piece, length // size)
        starts = [round(k * (length - size) / max(1, count - 1)) for k in range(count)] if count > 1 else [0]
        inputs.append({"name": os.path.basename(path)[:-4], "file": path, "group": "corpus",
                       "sections": [section_entry(s, s + size, 440.0) for s in starts]})
    return inputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--ci", action="store_true")
    parser.add_argument("--corpus")
    args = parser.parse_args()
    node = harness.require_reference_side(args.node)

    os.makedirs(args.work, exist_ok=True)
    signals = os.path.join(args.work, "signals")
    subprocess.run([node, os.path.join(HERE, "make_signals.js"), signals] + (["--ci"] if args.ci else []),
                   check=True)
    inputs = generated_inputs(signals)
    harness.require_inputs(inputs, "generated", signals)
    if args.corpus:
        inputs += corpus_inputs(args.corpus)
        harness.require_inputs(inputs, "corpus", args.corpus)
    manifest = os.path.join(args.work, "manifest.json")
    with open(manifest, "w") as f:
        json.dump({"inputs": inputs}, f)

    reference_out = os.path.join(args.work, "essentia.json")
    ours_out = os.path.join(args.work, "ours.json")
    subprocess.run([node, os.path.join(HERE, "essentia_side.js"), manifest, reference_out], check=True)
    subprocess.run([args.ours, manifest, ours_out], check=True)
    groups = {i["name"]: i["group"] for i in inputs}
    return 0 if compare.report(reference_out, ours_out, groups) else 1


if __name__ == "__main__":
    sys.exit(main())
