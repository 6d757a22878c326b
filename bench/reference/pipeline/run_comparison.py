#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Runs the whole-pipeline comparison: essentia.js measures every input the way the
analysis job does (essentia_side.js), reference_pipeline_records composes that into a
record with our decision code and runs our own job body on the same input, and compare.py
prints the agreement.

  run_comparison.py --records <reference_pipeline_records> --work <dir>
                    [--ci | --corpus <dir>] [--reference <essentia.json>] [--threads N]
                    [--tempo <rhythm comparison's essentia.json>]

--ci compares the generated signals of make_signals.js (the ctest); --corpus every
<source>__<piece>.f32 of a folder; given both, both groups are compared, each held to the
targets on its own. --reference reuses an earlier essentia.js output (it takes about 40
CPU seconds per piece); --tempo hands essentia_side.js an earlier rhythm comparison's
output for the tempo sections.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--records", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--node", default=shutil.which("node") or "node")
    parser.add_argument("--ci", action="store_true")
    parser.add_argument("--corpus")
    parser.add_argument("--reference")
    parser.add_argument("--threads", default="1")
    parser.add_argument("--tempo")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    reference_out = args.reference or os.path.join(args.work, "essentia.json")
    if not args.reference:
        if not (args.ci or args.corpus):
            parser.error("--ci, --corpus or --reference is needed")
        node = harness.require_reference_side(args.node)
        inputs = []
        if args.ci:
            folder = os.path.join(args.work, "signals")
            subprocess.run([node, os.path.join(HERE, "make_signals.js"), folder], check=True)
            inputs += inputs_from(folder, "generated")
            harness.require_inputs(inputs, "generated", folder)
        if args.corpus:
            inputs += inputs_from(args.corpus, "corpus")
            harness.require_inputs(inputs, "corpus", args.corpus)
        manifest = os.path.join(args.work, "manifest.json")
        with open(manifest, "w") as f:
            json.dump({"inputs": inputs, "verbose": bool(args.corpus)}, f)
        tempo = ["--tempo", args.tempo] if args.tempo else []
        subprocess.run([node, os.path.join(HERE, "essentia_side.js"), manifest, reference_out] + tempo, check=True)
        groups = {i["name"]: i["group"] for i in inputs}
    else:
        # An earlier run's inputs: corpus pieces are named <source>__<piece>.
        with open(reference_out) as f:
            names = [r["name"] for r in json.load(f)["results"]]
        groups = {name: "corpus" if "__" in name else "generated" for name in names}

    with open(reference_out) as f:
        harness.require_pairs(list(groups), json.load(f)["results"], "inputs", sides=("manifest", "essentia.js"))
    records = os.path.join(args.work, "records.json")
    subprocess.run([args.records, reference_out, records, "--threads", args.threads], check=True)
    return 0 if compare.report(records, groups) else 1


def inputs_from(folder, group):
    return [{"name": os.path.basename(p)[:-4], "file": os.path.abspath(p), "group": group}
            for p in sorted(glob.glob(os.path.join(folder, "*.f32")))]


if __name__ == "__main__":
    sys.exit(main())
