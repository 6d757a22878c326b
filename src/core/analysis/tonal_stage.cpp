// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tonal_stage.h"

#include "core/analysis/key_names.h"

#include <algorithm>
#include <set>

namespace korvani {
namespace {

// Combines the outcomes of all tonal sections into the track's key, tuning, segments and error
// lists. Silent sections and those whose chroma failed become segments with a reason and no key.
// The others get a local key and tuning, while their estimates, selected tuning measurements and
// profile scores are collected for the whole track. The final key vote, the variability test, the
// ranking of alternatives and the tuning summary run after the loop, when these collections are
// complete.
TonalSegment skipped(const TonalSectionOutcome& section, const char* reason) {
    return {section.start, section.end, QString(), QString::fromLatin1(reason), std::nullopt};
}

}  // namespace

TonalStageFields composeTonalStage(const std::vector<TonalSectionOutcome>& sections, double coverageSeconds) {
    TonalStageFields fields;
    fields.tonalCoverageSeconds = coverageSeconds;
    std::vector<KeyEstimate> allEstimates;
    std::vector<TuningMeasurement> pool;
    const QStringList names = allKeyNames();
    // Indexed like names and like the result of keyScores, so both lists must have the same keys
    // in the same order.
    std::vector<double> profileScores(static_cast<std::size_t>(names.size()), 0.0);
    bool anyProfileScore = false;

    for (const TonalSectionOutcome& section : sections) {
        if (section.kind == TonalSectionOutcome::Kind::Silent) {
            fields.tonalSegments.push_back(skipped(section, "silent"));
            continue;
        }
        // Added before the chroma test, so tuning problems are kept even for a section whose
        // chroma failed.
        fields.tuningErrors.insert(fields.tuningErrors.end(), section.tuningIssues.begin(), section.tuningIssues.end());
        if (section.kind == TonalSectionOutcome::Kind::ChromaFailed) {
            fields.tonalErrors.push_back({section.start, section.chromaError, std::nullopt});
            fields.tonalSegments.push_back(skipped(section, "error"));
            continue;
        }
        fields.tonalErrors.insert(fields.tonalErrors.end(), section.keyIssues.begin(), section.keyIssues.end());

        const TuningSummary localTuning = summarizeTuning(section.tuningMeasurements);
        const TonalContent content = tonalContent(section.chroma);
        const KeySummary localKey = summarizeKeys(section.estimates);
        // The track's key is voted on from the single estimates, not the local winners, so a
        // section's minority estimates still count.
        allEstimates.insert(allEstimates.end(), section.estimates.begin(), section.estimates.end());

        // Tuning is pooled only from sections with one to three strong pitch classes or a local
        // key. A section with seven pitch classes and no key adds nothing.
        if ((content.pitchClasses >= 1 && content.pitchClasses <= 3) || !localKey.key.isEmpty())
            pool.insert(pool.end(), section.tuningMeasurements.begin(), section.tuningMeasurements.end());

        const bool anyStrength = std::any_of(section.estimates.begin(), section.estimates.end(),
                                             [](const KeyEstimate& e) { return e.strength > 0; });
        if (anyStrength && section.chroma) {
            const auto scores = keyScores(*section.chroma);
            // Weighted by audible time: a score of 0.5 over 10 s adds 5, as much as 0.25 over 20
            // s.
            for (std::size_t i = 0; i < scores.size(); ++i) profileScores[i] += scores[i].score * section.activeSeconds;
            anyProfileScore = true;
        }

        TonalSegmentAnalysis analysis{localKey.keyCandidate, localKey.keyAgreement, localKey.keyStrength,
                                      localKey.keyMargin,    localKey.keyAmbiguous, localKey.alternatives,
                                      content.pitchClasses,  content.chromaContrast, section.activeSeconds,
                                      localTuning};
        fields.tonalSegments.push_back({section.start, section.end, localKey.key, std::nullopt, std::move(analysis)});
    }

    fields.keys = summarizeKeys(allEstimates);

    // Segments without a key are ignored, so a silent gap or a weak section does not make the key
    // variable.
    std::set<QString> distinct;
    for (const TonalSegment& segment : fields.tonalSegments)
        if (!segment.key.isEmpty()) distinct.insert(segment.key);
    fields.keyVariable = distinct.size() > 1;

    QStringList ranked = fields.keys.alternatives;
    if (anyProfileScore) {
        std::vector<std::size_t> order(profileScores.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Stable, so keys with equal scores stay in list order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return profileScores[a] > profileScores[b]; });
        for (std::size_t i : order) ranked << names[static_cast<qsizetype>(i)];
    }
    QStringList alternatives;
    // Voted alternatives come first and profile-ranked names only fill the places left. If no key
    // was given, fields.keys.key is empty and the weak candidate can stay in the list.
    for (const QString& name : ranked) {
        if (name == fields.keys.key || alternatives.contains(name)) continue;
        alternatives << name;
        if (alternatives.size() == 3) break;
    }
    fields.keys.alternatives = alternatives;
    fields.tuning = summarizeTuning(pool);
    return fields;
}

}  // namespace korvani
