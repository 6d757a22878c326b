#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Compares two key listings ("<path>\t<key>" per line, as keycheck_ours prints them) and
prints the share of files with the same key, per folder and overall, and every difference.
Exits non-zero when the overall share is below --target (default 0.95), and refuses
listings that are empty or do not name the same files."""
import argparse
import collections
import os
import sys

sys.dont_write_bytecode = True  # no caches in the source tree (the REUSE lint reads it)
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402


def read(path):
    keys = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "\t" in line:
                name, key = line.rstrip("\n").split("\t", 1)
                keys[name] = key
    return keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ours")
    parser.add_argument("reference")
    parser.add_argument("--target", type=float, default=0.95)
    args = parser.parse_args()
    ours, reference = read(args.ours), read(args.reference)
    harness.require_pairs(list(reference), list(ours), "files", sides=("reference", "ours"))
    only = sorted(set(ours) ^ set(reference))
    if only:
        harness.refuse(f"{len(only)} files are in only one listing, first {only[0]}")
    common = sorted(ours)
    groups = collections.defaultdict(lambda: [0, 0])
    for name in common:
        group = groups[os.path.basename(os.path.dirname(name))]
        group[1] += 1
        if ours[name] == reference[name]:
            group[0] += 1
        else:
            print(f"differs: {name}: ours {ours[name]}, reference {reference[name]}")
    for group, (same, total) in sorted(groups.items()):
        print(f"{group}: {same}/{total} the same")
    same = sum(g[0] for g in groups.values())
    share = same / len(common)
    print(f"all: {same}/{len(common)} = {share:.1%} the same (target {args.target:.0%})")
    sys.exit(0 if share >= args.target else 1)


if __name__ == "__main__":
    main()
