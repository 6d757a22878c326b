// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/analysis_note.h"

#include "core/base/rounding.h"
#include "core/analysis/decision_texts.h"
#include "core/analysis/key_names.h"
#include "session/session_texts.h"
#include "ui/i18n/language.h"
#include "ui/model/model_texts.h"

#include <QStringList>

#include <cmath>

namespace korvani {

// Turns one track's analysis view into the texts and bars the editor shows. analysisDisplay
// gathers everything: it takes the ratings from tempoStatus, keyStatus and confidenceScore, the
// hover title from secondTempoHint and the note line from analysisNote, and passes the texts
// through shown at the end. No state is kept, and the result pointer may be null.
std::optional<QString> secondTempoHint(const TrackAnalysisView& track) {
    if (!track.result) return std::nullopt;
    const AnalysisResult& r = *track.result;
    if (r.tempoConsensus || !r.percivalBpm || *r.percivalBpm == 0) return std::nullopt;
    // The limit is strict: beside a tempo of 120, a second value of 121 gives no hint and 121.5
    // does. The negated form also ends here when the difference is NaN.
    if (!(std::fabs(*r.percivalBpm - r.bpm) > 1)) return std::nullopt;
    return texts::secondMethodBpm(formatTwoDecimals(*r.percivalBpm));
}

QString analysisNote(const TrackAnalysisView& track) {
    if (track.phase == TrackAnalysisView::Phase::Busy) {
        // The cross-check's progress label is short for the list row; the note says what it does.
        if (track.message == texts::crossCheckingKey()) return texts::crossCheckingKeyNote();
        return track.message + QStringLiteral(" …");
    }
    if (track.phase == TrackAnalysisView::Phase::Failed) return track.message;

    QStringList checks;
    QStringList warnings;
    const AnalysisResult* r = track.result;
    if (r && r->tempoConsensus) checks << texts::bpmConfirmed();
    // Silence is read from the view itself, so this warning can appear without a result; the other
    // checks need one.
    if (track.silent) warnings << texts::noStableStartAboveThreshold();
    if (r && canonicalKey(r->key).isEmpty()) warnings << texts::keyAmbiguous();
    if (r && r->bpm == 0) warnings << texts::checkBpm();
    if (r && r->spread > 2) warnings << texts::tempoVaries();

    // An empty group is left out, so no separator stands alone; with neither group the note is
    // empty.
    QStringList parts;
    if (!checks.isEmpty()) parts << checks.join(QStringLiteral(" · "));
    if (!warnings.isEmpty()) parts << warnings.join(QLatin1Char(' '));
    return parts.join(QStringLiteral(" · "));
}

namespace {

// "Tonart: <tier>": the word for key is the interface's own, the tier is translated.
ShownText keyBarTitle(const ShownText& tier) {
    if (interfaceLanguage() == kEnglish)
        return shownWith([](const QString& status) { return QStringLiteral("Key: ") + status; }, tier);
    return shownWith(texts::keyColon, tier);
}

}  // namespace

AnalysisDisplay analysisDisplay(const TrackAnalysisView& track) {
    AnalysisDisplay display;
    const bool busy = track.phase == TrackAnalysisView::Phase::Busy;
    const QString keyTier = keyStatus(track);
    display.tempoStatus = shown(busy ? texts::analyzing() : tempoStatus(track));
    // The hint does not depend on the phase: a busy track that still holds an earlier result keeps
    // it.
    if (const auto hint = secondTempoHint(track)) display.tempoHint = shown(*hint);
    display.keyStatus = shown(busy ? texts::analyzing() : keyTier);
    if (!busy) {
        if (const auto score = confidenceScore(track, ConfidenceKind::Tempo))
            display.tempoBar = ConfidenceBar{*score, tempoBarLevel(*score), shown(texts::confidencePercent(*score)), {}};
        // The same tier places the value and names it in the title, so the two agree.
        if (const auto score = confidenceScore(track, ConfidenceKind::Key))
            display.keyBar = ConfidenceBar{keyBarValue(*score, keyTier), QStringLiteral("evidence"),
                                           keyBarTitle(display.keyStatus), display.keyStatus};
    }
    // A failed track's message is the session's own German text too.
    display.note = shown(analysisNote(track));
    return display;
}

}  // namespace korvani
