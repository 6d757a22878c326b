#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Compares two key listings ("<path>\t<key>\t<bands>" per line, as keycheck_ours prints them)
and prints the share of files with the same key, per folder and overall, and every difference.
Exits non-zero when the overall share is below --target (default 0.95), and refuses
listings that are empty or do not name the same files.

When both sides give the 72 band energies (shares of their sum), it also prints the largest
relative difference of a band and fails when any file's exceeds --band-tolerance (default
1e-5): a key is a close call on some real music, and detectors whose bands differ by a
per cent flip those calls even where every generated piece agrees."""
import argparse
import collections
import os
import sys

sys.dont_write_bytecode = True  # no caches in the source tree (the REUSE lint reads it)
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402


def read(path):
    keys, bands = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "\t" in line:
                fields = line.rstrip("\n").split("\t")
                keys[fields[0]] = fields[1]
                if len(fields) > 2 and fields[2]:
                    bands[fields[0]] = [float(x) for x in fields[2].split()]
    return keys, bands


def band_difference(ours, reference):
    """The largest relative difference of a band that holds at least 1e-4 of the energy."""
    worst = 0.0
    for a, b in zip(ours, reference):
        if max(a, b) >= 1e-4:
            worst = max(worst, abs(a - b) / max(a, b))
    return worst


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ours")
    parser.add_argument("reference")
    parser.add_argument("--target", type=float, default=0.95)
    parser.add_argument("--band-tolerance", type=float, default=1e-5)
    args = parser.parse_args()
    (ours, our_bands), (reference, reference_bands) = read(args.ours), read(args.reference)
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
    banded = [n for n in common if n in our_bands and n in reference_bands]
    beyond = 0
    if banded:
        differences = {n: band_difference(our_bands[n], reference_bands[n]) for n in banded}
        worst = max(banded, key=differences.get)
        beyond = sum(1 for d in differences.values() if d > args.band_tolerance)
        print(f"bands: largest relative difference {differences[worst]:.2e} ({worst}); "
              f"{beyond} of {len(banded)} files beyond {args.band_tolerance:.0e}")
    sys.exit(0 if share >= args.target and beyond == 0 else 1)


if __name__ == "__main__":
    main()
