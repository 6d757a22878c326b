# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Agreement of the whole-pipeline records (reference_pipeline_records' output): per input
the practical tempo, the key, the tuning within 1 Hz and the tempo status text a ready
track shows, as shares per group (generated, corpus; each held to the targets on its own)
and per source, with every miss listed."""
import collections
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
import harness  # noqa: E402

TARGETS = {"bpm": 0.90, "key": 0.90, "tuning": 0.90, "tempoStatus": 0.85}


def number(value):
    if isinstance(value, str):
        return float(value.replace("Infinity", "inf"))
    return 0.0 if value is None else float(value)


def checks(record):
    ref, ours = record["reference"], record["ours"]
    return {
        "bpm": number(ref.get("bpm")) == number(ours.get("bpm")),
        "key": ref.get("key", "") == ours.get("key", ""),
        "tuning": abs(number(ref.get("tuningFrequency")) - number(ours.get("tuningFrequency"))) <= 1.0,
        "tempoStatus": record["referenceTempoStatus"] == record["oursTempoStatus"],
    }


def detail(field, record):
    ref, ours = record["reference"], record["ours"]
    if field == "bpm":
        return "reference %s (raw %.3f), ours %s (raw %.3f)" % (
            ref.get("bpm"), number(ref.get("rawBpm")), ours.get("bpm"), number(ours.get("rawBpm")))
    if field == "key":
        return "reference %r (strength %.3f), ours %r (strength %.3f)" % (
            ref.get("key", ""), number(ref.get("keyStrength")), ours.get("key", ""), number(ours.get("keyStrength")))
    if field == "tuning":
        return "reference %.2f Hz, ours %.2f Hz" % (number(ref.get("tuningFrequency")),
                                                   number(ours.get("tuningFrequency")))
    return "reference %s (confidence %.2f, consensus %s, spread %.2f), ours %s (confidence %.2f, consensus %s, spread %.2f)" % (
        record["referenceTempoStatus"], number(ref.get("tempoConfidence")), ref.get("tempoConsensus"),
        number(ref.get("spread")), record["oursTempoStatus"], number(ours.get("tempoConfidence")),
        ours.get("tempoConsensus"), number(ours.get("spread")))


def report(records_path, groups):
    """groups: input name -> "generated" or "corpus", one per input essentia.js measured."""
    with open(records_path) as f:
        records = json.load(f)["records"]
    harness.require_pairs(list(groups), records, "inputs", sides=("essentia.js", "records"))
    unknown = [r["name"] for r in records if r["name"] not in groups]
    if unknown:
        harness.refuse(f"records of inputs outside the manifest: {', '.join(unknown[:3])}")
    failed = [r for r in records if "ours" not in r]
    for r in failed:
        print("%s: our analysis failed: %s" % (r["name"], r.get("oursError")))
    records = [r for r in records if "ours" in r]

    # Every group answers for its inputs, even one whose every analysis failed.
    shares = {group: {field: [0, 0] for field in TARGETS} for group in set(groups.values())}
    per_source = collections.defaultdict(collections.Counter)
    misses = []
    for r in records:
        source = r["name"].split("__")[0]
        per_source[source]["inputs"] += 1
        for field, ok in checks(r).items():
            shares[groups[r["name"]]][field][0] += ok
            shares[groups[r["name"]]][field][1] += 1
            per_source[source][field] += ok
            if not ok:
                misses.append((r["name"], field, detail(field, r)))
        if r.get("referencePitchMismatches"):
            print("%s: %d sections with another reference pitch on the reference side"
                  % (r["name"], r["referencePitchMismatches"]))

    print("%d inputs from %d sources" % (len(records), len(per_source)))
    print("%-40s %6s %6s %6s %6s %6s" % ("source", "inputs", "bpm", "key", "tuning", "tempo"))
    for source, c in sorted(per_source.items()):
        print("%-40s %6d %6d %6d %6d %6d" % (source, c["inputs"], c["bpm"], c["key"], c["tuning"], c["tempoStatus"]))
    agreed = harness.gate({g: {f: tuple(v) for f, v in fields.items()} for g, fields in shares.items()}, TARGETS)
    for name, field, text in misses:
        print("miss %-12s %s: %s" % (field, name, text))
    if failed:
        print("FAIL: our analysis failed on %d inputs" % len(failed))
    elif not agreed:
        print("FAIL: agreement below target")
    else:
        print("PASS")
    return agreed and not failed
