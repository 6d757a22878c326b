// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/key_details.h"

#include "core/analysis/tuning.h"
#include "core/base/rounding.h"
#include "session/track.h"
#include "ui/model/model_texts.h"

namespace korvani {

namespace {

QStringList spelled(const QStringList& keys, KeyNotation spelling) {
    QStringList shown;
    for (const QString& key : keys) shown.append(displayKey(key, spelling));
    return shown;
}

}  // namespace

KeyDetails keyDetails(const Track& track, bool busy, KeyNotation spelling) {
    KeyDetails details;
    if (busy) return details;
    if (track.result) {
        const double tuning = practicalTuning(track.result->tuningFrequency);
        if (tuning > 0) details.tuning = formatTwoDecimals(tuning) + QStringLiteral(" Hz");
        details.next = spelled(nextKeys(*track.result, track.key), spelling);
    }
    details.harmonic = spelled(harmonicKeys(track.key), spelling);
    if (!track.result) return details;
    const AnalysisResult& r = *track.result;
    QStringList notes;
    if (r.keyConflict.value_or(false)) notes << texts::methodsDisagree();
    if (r.keyVariable) notes << texts::sectionsDiffer();
    if (r.tuningVariable) notes << texts::tuningVaries();
    if (!r.tonalErrors.empty()) notes << texts::keyAnalysisIncomplete();
    if (!r.tuningErrors.empty()) notes << texts::tuningIncomplete();
    const QString status = r.keyFinderStatus.value_or(QString());
    if (status == QLatin1String("error") || status == QLatin1String("unavailable")) notes << texts::crossCheckUnavailable();
    details.notes = notes.join(QStringLiteral(" · "));
    return details;
}

}  // namespace korvani
