#!/usr/bin/python3
"""Runs the whole-pipeline comparison: essentia.js measures every input the way the
analysis job does (essentia_side.js), reference_pipeline_records composes that into a
record with our decision code and runs our own job body on the same input, and compare.py
prints the agreement.

  run_comparison.py --records <reference_pipeline_records> --work <dir>
                    [--ci | --corpus <dir>] [--reference <essentia.json>] [--threads N]
                    [--tempo <rhythm comparison's essentia.json>]

--ci compares the generated signals of make_signals.js (the ctest); --corpus every
<source>__<piece>.f32 of a folder. --reference reuses an earlier essentia.js output (it
takes about 40 CPU seconds per piece); --tempo hands essentia_side.js an earlier rhythm
comparison's output for the tempo sections.
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys

import compare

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
        if args.ci:
            folder = os.path.join(args.work, "signals")
            subprocess.run([args.node, os.path.join(HERE, "make_signals.js"), folder], check=True)
        elif args.corpus:
            folder = args.corpus
        else:
            parser.error("--ci, --corpus or --reference is needed")
        inputs = [{"name": os.path.basename(p)[:-4], "file": os.path.abspath(p)}
                  for p in sorted(glob.glob(os.path.join(folder, "*.f32")))]
        manifest = os.path.join(args.work, "manifest.json")
        with open(manifest, "w") as f:
            json.dump({"inputs": inputs, "verbose": not args.ci}, f)
        tempo = ["--tempo", args.tempo] if args.tempo else []
        subprocess.run([args.node, os.path.join(HERE, "essentia_side.js"), manifest, reference_out] + tempo,
                       check=True)

    records = os.path.join(args.work, "records.json")
    subprocess.run([args.records, reference_out, records, "--threads", args.threads], check=True)
    return 0 if compare.report(records) else 1


if __name__ == "__main__":
    sys.exit(main())
