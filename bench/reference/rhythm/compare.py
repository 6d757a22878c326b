# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Agreement figures of the rhythm comparison (see run_comparison.py).

Per section: the beat tracker's tempo within 0.1 BPM and its confidence within 0.15 of
essentia.js's; every essentia.js tick with one of ours within 12 ms (pooled over sections);
the Percival tempo within 0.5 BPM. A failure on the reference side counts as no tempo (0),
which is what ours reports where essentia.js throws for want of an estimate.

essentia.js adds randomly seeded noise to digitally silent frames, so on generated signals
with silent stretches (names starting "silence" or "gapped") its confidence changes from
run to run: those sections are left out of the confidence figure (and listed).

Generated signals and corpus sections are held to the targets each on their own.
"""
import bisect
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402

TARGETS = {
    "beat tempo within 0.1 BPM": 0.95,
    "confidence within 0.15": 0.90,
    "reference ticks matched within 12 ms": 0.95,
    "Percival tempo within 0.5 BPM": 0.95,
}


def _value(side, key):
    if side is None or "error" in side:
        return 0.0
    v = side.get(key)
    return 0.0 if v is None else float(v)


def _matched(reference, ours, tolerance=0.012):
    hits = 0
    for t in reference:
        i = bisect.bisect_left(ours, t)
        near = [abs(ours[j] - t) for j in (i - 1, i) if 0 <= j < len(ours)]
        if near and min(near) <= tolerance:
            hits += 1
    return hits


def _random_on_reference(result):
    return result["name"].startswith(("silence", "gapped"))


def counts(pairs):
    """(good, cases) per target over the sections in `pairs`."""
    tempo = sum(abs(_value(r["beat"], "bpm") - _value(o["beat"], "bpm")) <= 0.1 for r, o in pairs)
    steady = [(r, o) for r, o in pairs if not _random_on_reference(r)]
    conf = sum(abs(_value(r["beat"], "confidence") - _value(o["beat"], "confidence")) <= 0.15 for r, o in steady)
    ticks = sum(len(r["beat"].get("ticks", [])) for r, _ in pairs)
    hits = sum(_matched(r["beat"].get("ticks", []), sorted(o["beat"].get("ticks", []))) for r, o in pairs)
    perc = sum(abs(_value(r["percival"], "bpm") - _value(o["percival"], "bpm")) <= 0.5 for r, o in pairs)
    return {
        "beat tempo within 0.1 BPM": (tempo, len(pairs)),
        "confidence within 0.15": (conf, len(steady)),
        "reference ticks matched within 12 ms": (hits, ticks),
        "Percival tempo within 0.5 BPM": (perc, len(pairs)),
    }


def report(reference_path, ours_path, groups):
    """groups: input name -> "generated" or "corpus". Every group that has inputs must meet
    every target on its own."""
    reference = json.load(open(reference_path))
    ours = json.load(open(ours_path))
    harness.require_pairs(reference["results"], ours["results"], "tempo sections")
    pairs = list(zip(reference["results"], ours["results"]))
    for r, o in pairs:
        if (r["name"], r["start"], r["end"]) != (o["name"], o["start"], o["end"]):
            harness.refuse(f"the sections differ: essentia.js {r['name']} {r['start']}-{r['end']}, "
                           f"ours {o['name']} {o['start']}-{o['end']}")
        if r["name"] not in groups:
            harness.refuse(f"section of an input outside the manifest: {r['name']}")

    shares = {}
    sizes = []
    for group in harness.ordered(set(groups.values())):
        selected = [(r, o) for r, o in pairs if groups[r["name"]] == group]
        shares[group] = counts(selected)
        sizes.append(f"{group} {len(selected)}")
    print("sections: " + ", ".join(sizes))
    ok = harness.gate(shares, TARGETS)

    print("differences:")
    for r, o in pairs:
        rb, ob = _value(r["beat"], "bpm"), _value(o["beat"], "bpm")
        rc, oc = _value(r["beat"], "confidence"), _value(o["beat"], "confidence")
        rp, op = _value(r["percival"], "bpm"), _value(o["percival"], "bpm")
        rt = r["beat"].get("ticks", [])
        hits = _matched(rt, sorted(o["beat"].get("ticks", [])))
        conf_differs = abs(rc - oc) > 0.15
        if abs(rb - ob) > 0.1 or conf_differs or abs(rp - op) > 0.5 or (rt and hits < len(rt)):
            note = " (confidence not compared)" if conf_differs and _random_on_reference(r) else ""
            print(f"  {r['name']} @{r['start'] / 44100:.1f}s: bpm {rb:.3f}/{ob:.3f} conf {rc:.3f}/{oc:.3f} "
                  f"percival {rp:.2f}/{op:.2f} ticks {hits}/{len(rt)}{note}")
    if "elapsed" in reference and "elapsed" in ours and ours["elapsed"] > 0:
        print(f"time: essentia.js {reference['elapsed']:.1f} s, ours {ours['elapsed']:.1f} s "
              f"for {reference.get('seconds', 0):.0f} s of audio")
    print("PASS" if ok else "FAIL: agreement below target")
    return ok
