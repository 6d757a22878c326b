# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Agreement figures between essentia.js and our tonal measurements, and the targets they
must meet: chroma bins within 0.01 on 95 % of sections; the same key and scale on 97 % of
key runs and the strength within 0.02 on 95 %; the final tuning within 1 cent on 95 % of
tuning runs (window and frame size). Generated signals and corpus sections are held to the
targets each on their own."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402

TARGETS = {"chroma": 0.95, "key": 0.97, "strength": 0.95, "tuning": 0.95}


def cents_apart(a, b):
    if a <= 0 or b <= 0:
        return 0.0 if a == b else math.inf
    return abs(1200 * math.log2(a / b))


def compare_section(ref, ours, tally, misses):
    def count(metric, ok, what):
        tally[metric][0] += ok
        tally[metric][1] += 1
        if not ok:
            misses.append(f"{metric}: {ref['input']} @{ref['start'] / 44100:.1f}s {what}")

    where = f"{ref['input']} @{ref['start']}"
    rc, oc = ref["chroma"], ours["chroma"]
    if rc is None or oc is None:
        count("chroma", rc is None and oc is None, f"{rc} vs {oc}")
    else:
        harness.require_pairs(rc, oc, f"chroma bins in {where}")
        diff = max(abs(a - b) for a, b in zip(rc, oc))
        tally["chroma_max"] = max(tally.get("chroma_max", 0), diff)
        count("chroma", diff <= 0.01, f"largest bin difference {diff:.4f}")
    if not ref["keys"] or sorted(ref["keys"]) != sorted(ours["keys"]):
        harness.refuse(f"the two sides ran different key profiles in {where}: {sorted(ref['keys'])} vs {sorted(ours['keys'])}")
    for profile, rk in ref["keys"].items():
        ok_ = ours["keys"][profile]
        if "error" in rk or "error" in ok_:
            same = ("error" in rk) == ("error" in ok_)
            count("key", same, f"{profile} {rk} vs {ok_}")
            count("strength", same, f"{profile}")
            continue
        count("key", rk["key"] == ok_["key"] and rk["scale"] == ok_["scale"],
              f"{profile} {rk['key']} {rk['scale']} vs {ok_['key']} {ok_['scale']}")
        d = abs(rk["strength"] - ok_["strength"])
        tally["strength_max"] = max(tally.get("strength_max", 0), d)
        count("strength", d <= 0.02, f"{profile} strength {rk['strength']:.4f} vs {ok_['strength']:.4f}")
    harness.require_pairs(ref["tuning"], ours["tuning"], f"tuning windows in {where}")
    for rw, ow in zip(ref["tuning"], ours["tuning"]):
        if rw["start"] != ow["start"]:
            harness.refuse(f"tuning windows differ in {where}: {rw['start']} vs {ow['start']}")
        for size in ("narrow", "wide"):
            d = cents_apart(rw[size], ow[size])
            tally["tuning_max"] = max(tally.get("tuning_max", 0), d)
            count("tuning", d <= 1.0, f"{size} window @{rw['start'] / 44100:.1f}s {rw[size]:.3f} vs {ow[size]:.3f} Hz")


def report(reference_path, ours_path, groups):
    """groups: input name -> "generated" or "corpus". Every group that has inputs must meet
    every target on its own."""
    with open(reference_path) as f:
        reference = json.load(f)
    with open(ours_path) as f:
        ours = json.load(f)
    harness.require_pairs(reference["sections"], ours["sections"], "sections")
    by_key = {(s["input"], s["start"]): s for s in ours["sections"]}
    unmatched = [(r["input"], r["start"]) for r in reference["sections"] if (r["input"], r["start"]) not in by_key]
    if unmatched:
        harness.refuse(f"{len(unmatched)} essentia.js sections have no counterpart on our side, first {unmatched[0]}")
    tallies = {group: {m: [0, 0] for m in TARGETS} for group in set(groups.values())}
    misses = []
    for ref in reference["sections"]:
        if ref["input"] not in groups:
            harness.refuse(f"section of an input outside the manifest: {ref['input']}")
        compare_section(ref, by_key[(ref["input"], ref["start"])], tallies[groups[ref["input"]]], misses)

    sources = {name.split("__")[0] for name, g in groups.items() if g == "corpus"}
    print(f"sections: {len(reference['sections'])}; corpus pieces {sum(1 for g in groups.values() if g == 'corpus')}"
          f" from {len(sources)} sources")
    ok = harness.gate({g: {m: tuple(t[m]) for m in TARGETS} for g, t in tallies.items()}, TARGETS)
    for group in harness.ordered(tallies):
        tally = tallies[group]
        print(f"  {group} largest differences: chroma {tally.get('chroma_max', 0):.2e},"
              f" strength {tally.get('strength_max', 0):.2e}, tuning {tally.get('tuning_max', 0):.2e} cents")
    print(f"time: essentia.js {reference['seconds']:.1f} s, ours {ours['seconds']:.1f} s")
    for m in misses[:40]:
        print("  miss " + m)
    if len(misses) > 40:
        print(f"  ... {len(misses) - 40} more")
    print("PASS" if ok else "FAIL: agreement below target")
    return ok
