#!/usr/bin/python3
"""Compares two key listings ("<path>\t<key>" per line, as keycheck_ours prints them) and
prints the share of files with the same key, per folder and overall, and every difference.
Exits non-zero when the overall share is below --target (default 0.95)."""
import argparse
import collections
import os
import sys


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
    common = sorted(set(ours) & set(reference))
    if not common:
        sys.exit("no file in both listings")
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
    missing = (set(ours) ^ set(reference))
    if missing:
        print(f"{len(missing)} files in only one listing")
    sys.exit(0 if share >= args.target else 1)


if __name__ == "__main__":
    main()
