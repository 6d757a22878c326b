#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Runs the rhythm comparison: builds a manifest of tempo sections, runs essentia.js and our
program on it, and prints the agreement figures (compare.py).

  run_comparison.py --ours <reference_rhythm_ours> --work <dir> [--ci] [--corpus <dir>]
                    [--reuse-reference]

--ci compares the small fixed set of generated signals (the ctest); without it the full
generated set is compared, plus the tempo sections of every corpus piece (up to four
30-second windows, cut as the tempo stage cuts them). --reuse-reference keeps an earlier
essentia.js result for the same manifest, which saves most of the run time while our side
changes. The generated and the corpus group must each meet the targets.
"""
import argparse
import glob
import json
import math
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


def tempo_sections(length, max_sections=4, max_seconds=30):
    """The tempo stage's windows (sample ranges)."""
    if length <= 0:
        return []
    count = min(max_sections, max(1, math.floor(length / RATE / 20)))
    if count == 1:
        return [[0, length]]
    size = max(1, min(math.floor(RATE * max_seconds + 0.5), length // count))
    span = length - size
    out = []
    for i in range(count):
        start = math.floor(span * i / (count - 1) + 0.5)
        out.append([start, min(length, start + size)])
    return out


def inputs_from(folder, group):
    inputs = []
    for path in sorted(glob.glob(os.path.join(folder, "*.f32"))):
        length = os.path.getsize(path) // 4
        inputs.append({"name": os.path.basename(path)[:-4], "file": path, "group": group,
                       "sections": tempo_sections(length)})
    return inputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--ci", action="store_true")
    parser.add_argument("--corpus")
    parser.add_argument("--reuse-reference", action="store_true")
    args = parser.parse_args()
    node = harness.require_reference_side(args.node)

    os.makedirs(args.work, exist_ok=True)
    signals = os.path.join(args.work, "signals")
    subprocess.run([node, os.path.join(HERE, "make_signals.js"), signals] + (["--ci"] if args.ci else []),
                   check=True)
    inputs = inputs_from(signals, "generated")
    harness.require_inputs(inputs, "generated", signals)
    if args.corpus:
        inputs += inputs_from(args.corpus, "corpus")
        harness.require_inputs(inputs, "corpus", args.corpus)
    manifest = os.path.join(args.work, "manifest.json")
    text = json.dumps({"inputs": inputs})
    reference_out = os.path.join(args.work, "essentia.json")
    unchanged = os.path.exists(manifest) and open(manifest).read() == text
    with open(manifest, "w") as f:
        f.write(text)

    if not (args.reuse_reference and unchanged and os.path.exists(reference_out)):
        subprocess.run([node, os.path.join(HERE, "essentia_side.js"), manifest, reference_out], check=True)
    ours_out = os.path.join(args.work, "ours.json")
    subprocess.run([args.ours, manifest, ours_out], check=True)
    groups = {i["name"]: i["group"] for i in inputs}
    return 0 if compare.report(reference_out, ours_out, groups) else 1


if __name__ == "__main__":
    sys.exit(main())
