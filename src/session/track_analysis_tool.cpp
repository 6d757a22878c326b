// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track_analysis_tool.h"

#include "session/session.h"
#include "session/session_texts.h"

#include <QJsonArray>

namespace korvani {

// Describes a read-only tool and answers its calls with a JSON snapshot of the session's tracks.
// The schema here and the input check in readTrackAnalysis state the same rule, an object without
// properties, so a new parameter has to be added to both.
QJsonObject readTrackAnalysisTool() {
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("read_track_analysis")},
        {QStringLiteral("title"), texts::readTrackAnalysisTitle()},
        {QStringLiteral("description"),
         texts::readTrackAnalysisDescription()},
        {QStringLiteral("inputSchema"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                     {QStringLiteral("properties"), QJsonObject{}},
                     {QStringLiteral("additionalProperties"), false}}},
        {QStringLiteral("annotations"),
         QJsonObject{{QStringLiteral("readOnlyHint"), true}, {QStringLiteral("untrustedContentHint"), true}}},
    };
}

// Null, an array or an object with any member is refused before the session is read. "ready" comes
// from canExport, not from the status: an analysed track with tempo 0 reports status "ready" but
// "ready" false.
Result<QJsonObject> readTrackAnalysis(const Session& session, const QJsonValue& input) {
    if (!input.isObject() || !input.toObject().isEmpty()) return Error{texts::noParametersAllowed()};
    QJsonArray tracks;
    for (const Track& track : session.tracks()) {
        QJsonObject entry{
            {QStringLiteral("name"), track.file.name},
            {QStringLiteral("status"), statusName(track.status)},
            {QStringLiteral("bpm"), track.bpm},
            {QStringLiteral("key"), track.key},
            {QStringLiteral("startSample"), static_cast<qint64>(track.start)},
            {QStringLiteral("ready"), canExport(track)},
        };
        // Without decoded audio there is no buffer to read, so the field is left out.
        if (track.hasAudio()) entry.insert(QStringLiteral("sampleRate"), track.buffer->sampleRate);
        tracks.append(entry);
    }
    return QJsonObject{{QStringLiteral("tracks"), tracks}};
}

}  // namespace korvani
