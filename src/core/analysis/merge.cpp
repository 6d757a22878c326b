// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/merge.h"

#include "core/analysis/key_names.h"

namespace korvani {
namespace {

// Adds a cross-check's key to a finished analysis record. The cross-check's three possible forms
// are first reduced to one status, key and error, so the merge handles a single shape. Key names
// go through canonicalKey before they are compared, and the result is a copy of the primary record
// in which only key fields change.
KeyCrossCheckAnswer asAnswer(const KeyCrossCheck& secondary) {
    if (const auto* text = std::get_if<QString>(&secondary))
        return {text->isEmpty() ? QStringLiteral("unknown") : QStringLiteral("ok"), *text, QString()};
    if (const auto* answer = std::get_if<KeyCrossCheckAnswer>(&secondary)) return *answer;
    return {QStringLiteral("unavailable"), QString(), QString()};
}

}  // namespace

AnalysisResult mergeKeyAnalysis(const AnalysisResult& primary, const KeyCrossCheck& secondary) {
    const KeyCrossCheckAnswer answer = asAnswer(secondary);
    const QString key = canonicalKey(primary.key);
    const QString extra = canonicalKey(answer.key);
    const QString candidate = canonicalKey(primary.keyCandidate.isEmpty() ? primary.key : primary.keyCandidate);

    AnalysisResult merged = primary;
    merged.key = key;
    merged.essentiaKey = candidate;
    merged.keyFinderKey = extra;
    merged.keyFinderStatus = answer.status;
    merged.keyFinderError = answer.error;
    merged.keyConsensus = !key.isEmpty() && key == extra;
    // Conflict looks at the candidate, not the key, so it can be raised even when the primary was
    // too weak to name a key. An empty name on either side is no conflict.
    merged.keyConflict = !candidate.isEmpty() && !extra.isEmpty() && candidate != extra;

    QStringList alternatives;
    for (const QString& name : primary.alternatives + QStringList{answer.key}) {
        const QString canonical = canonicalKey(name);
        // Duplicates are tested on the canonical form, so two spellings of one key cannot take two
        // of the three places.
        if (canonical.isEmpty() || canonical == key || alternatives.contains(canonical)) continue;
        alternatives << canonical;
        if (alternatives.size() == 3) break;
    }
    merged.alternatives = alternatives;
    return merged;
}

}  // namespace korvani
