# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""What every comparison here shares: finding node and essentia.js before anything runs, the
checks that keep a comparison from passing on nothing or on mismatched lists, and the gate
that holds each group of inputs (generated signals, corpus music) to the targets on its
own. Every refusal exits non-zero with a message that says what is missing."""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
GROUPS = ("generated", "corpus")


def refuse(message):
    sys.exit(f"comparison refused: {message}")


def require_reference_side(node):
    """The path of node, once node and the pinned essentia.js are both there."""
    found = shutil.which(node) if node else None
    if not found:
        refuse(f"node ({node or 'not configured'}) was not found; the reference side runs under Node "
               "(scripts/setup installs it)")
    if not os.path.isfile(os.path.join(HERE, "node_modules", "essentia.js", "package.json")):
        refuse("essentia.js is not installed in bench/reference/node_modules; run `npm ci` there "
               "(scripts/setup does)")
    return found


def require_pairs(reference, ours, what, sides=("essentia.js", "ours")):
    """Both sides gave the same, non-zero number of `what`."""
    if len(reference) != len(ours):
        refuse(f"the two sides list different numbers of {what}: "
               f"{sides[0]} {len(reference)}, {sides[1]} {len(ours)}")
    if not reference:
        refuse(f"there are no {what} to compare")


def require_inputs(inputs, group, where):
    if not any(i["group"] == group for i in inputs):
        refuse(f"no {group} inputs in {where}" + (" (run bench/reference/fetch-corpus.sh)" if group == "corpus" else ""))


def ordered(groups):
    """Generated first, then corpus, then anything else."""
    return sorted(groups, key=lambda g: (GROUPS.index(g) if g in GROUPS else len(GROUPS), g))


def gate(shares, targets):
    """shares: {group: {metric: (good, count)}}. Prints the groups' lines and a pooled one,
    and returns whether every group meets every target on its own; a metric without cases
    in a group fails it."""
    ok = True
    pooled = {m: [0, 0] for m in targets}
    for group in ordered(shares):
        line = []
        for metric, target in targets.items():
            good, count = shares[group].get(metric, (0, 0))
            pooled[metric][0] += good
            pooled[metric][1] += count
            if count == 0:
                ok = False
                line.append(f"{metric}: no cases   FAIL")
                continue
            share = good / count
            mark = "" if share >= target else "   BELOW TARGET"
            ok = ok and share >= target
            line.append(f"{metric}: {good}/{count} = {100 * share:.1f} % (target {100 * target:.0f} %){mark}")
        print(f"{group}:")
        for text in line:
            print(f"  {text}")
    if len(shares) > 1:
        print("all (pooled, for reference; each group is held to the targets on its own):")
        for metric, (good, count) in pooled.items():
            print(f"  {metric}: {good}/{count} = {100 * good / count if count else 0:.1f} %")
    return ok
