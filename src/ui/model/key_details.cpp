// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/key_details.h"

#include "core/analysis/tuning.h"
#include "core/base/rounding.h"
#include "session/track.h"
#include "ui/model/model_texts.h"

#include <cmath>

namespace korvani {

namespace {

// Collects what the key details panel shows from a track's analysis result and its current key.
// keyDetails fills the fields in turn and leaves empty what cannot be given. Keys are compared in
// canonical form and spelled in the chosen notation only for output, so the notation never affects
// how sections are grouped.
QStringList spelled(const QStringList& keys, KeyNotation spelling) {
    QStringList shown;
    for (const QString& key : keys) shown.append(displayKey(key, spelling));
    return shown;
}

// The sections' keys when they differ; neighbours with the same key are one line, sections
// without a key (silent, failed, undecided) end a run without a line of their own.
QStringList sectionKeys(const std::vector<TonalSegment>& segments, KeyNotation notation) {
    struct Run {
        double start, end;
        QString key;
    };
    std::vector<Run> runs;
    QStringList distinct;
    // Starts true so that the first section with a key opens a run.
    bool broken = true;
    for (const TonalSegment& segment : segments) {
        const QString key = canonicalKey(segment.key);
        if (key.isEmpty()) {
            broken = true;
            continue;
        }
        if (!distinct.contains(key)) distinct << key;
        // A Minor at 0–30 s and again at 30–75 s become one run, 0:00–1:15. With a keyless section
        // between them they stay two lines, because broken is set.
        if (!broken && !runs.empty() && runs.back().key == key) runs.back().end = segment.end;
        else runs.push_back({segment.start, segment.end, key});
        broken = false;
    }
    // Runs are not counted here: one key split by a silent part gives two runs but still no lines.
    if (distinct.size() < 2) return {};
    QStringList lines;
    for (const Run& run : runs)
        lines << minutesAndSeconds(run.start) + QStringLiteral("–") + minutesAndSeconds(run.end) +
                     QStringLiteral(" · ") + displayKey(run.key, notation);
    return lines;
}

}  // namespace

QString minutesAndSeconds(double seconds) {
    // NaN, infinite and negative values count as 0; 74.9 becomes 74 and reads "1:14".
    const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

KeyDetails keyDetails(const Track& track, bool busy, KeyNotation spelling) {
    KeyDetails details;
    if (busy) return details;
    if (track.result) {
        const double tuning = practicalTuning(track.result->tuningFrequency);
        if (tuning > 0) details.tuning = formatTwoDecimals(tuning) + QStringLiteral(" Hz");
        details.next = spelled(nextKeys(*track.result, track.key), spelling);
    }
    // The harmonic keys need only the track's key, so they are filled in even when there is no
    // analysis result.
    details.harmonic = spelled(harmonicKeys(track.key), spelling);
    if (!track.result) return details;
    const AnalysisResult& r = *track.result;
    details.sections = sectionKeys(r.tonalSegments, spelling);
    QStringList notes;
    // A missing keyConflict counts as no conflict.
    if (r.keyConflict.value_or(false)) notes << texts::methodsDisagree();
    if (r.keyVariable) notes << texts::sectionsDiffer();
    if (r.tuningVariable) notes << texts::tuningVaries();
    if (!r.tonalErrors.empty()) notes << texts::keyAnalysisIncomplete();
    if (!r.tuningErrors.empty()) notes << texts::tuningIncomplete();
    const QString status = r.keyFinderStatus.value_or(QString());
    if (status == QLatin1String("error") || status == QLatin1String("unavailable")) notes << texts::crossCheckUnavailable();
    details.notes = shown(notes.join(QStringLiteral(" · ")));
    return details;
}

}  // namespace korvani
