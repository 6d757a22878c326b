// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/list_panel.h"

#include "core/audio/audio_extension.h"
#include "core/base/rounding.h"
#include "session/session.h"
#include "session/session_texts.h"
#include "core/analysis/decision_texts.h"
#include "ui/model/model_texts.h"

#include <algorithm>

namespace korvani {

// Builds the texts and flags that the session list and the editor heading draw. The Session
// overload of listPanel passes the session's state to the overload that works on plain tracks,
// which makes one row per track and takes its meta line from rowMeta. trackHeading does the same
// for a single track. File names go through userData, the interface's own texts through shown.
ShownText rowMeta(const Track& track, const KeySpeller& spellKey) {
    // The session's messages are its own German texts.
    if (track.status != TrackStatus::Ready) return shown(track.message);
    const QString tempo = track.bpm == 0.0 ? texts::checkBpm() : formatTwoDecimals(track.bpm) + QStringLiteral(" BPM");
    // spellKey is empty by default, and calling an empty std::function throws, so the key is then
    // shown as stored.
    const QString key = track.key.isEmpty() ? texts::checkKey() : (spellKey ? spellKey(track.key) : track.key);
    return shown(tempo + QStringLiteral(" · ") + key);
}

ListPanel listPanel(const std::vector<Track>& tracks, const QString& selectedId, bool exporting,
                    const KeySpeller& spellKey) {
    ListPanel panel;
    panel.kicker = shown(QStringLiteral("TRACKS"));
    // Padded to two digits: 7 gives "07", while 120 stays "120".
    panel.count = QStringLiteral("%1").arg(tracks.size(), 2, 10, QLatin1Char('0'));
    panel.title = shown(QStringLiteral("Session ") + panel.count);
    // Counts with canExport, the test the export flow also applies, so the count matches what a
    // session export would contain.
    const auto ready = std::count_if(tracks.begin(), tracks.end(), [](const Track& t) { return canExport(t); });
    panel.readyCount = shown(texts::readyCount(ready));
    panel.exportEnabled = !exporting && ready > 0;
    if (tracks.empty()) {
        panel.emptyTitle = shown(texts::noTracksYet());
        panel.emptyHint = shown(texts::addSomeFiles());
    }
    for (const Track& track : tracks) {
        ListRow row;
        row.id = track.id;
        // The error state is tested first, so a failed track that still has audio shows the error
        // icon.
        row.icon = track.status == TrackStatus::Error ? QStringLiteral("error")
                   : track.hasAudio()                 ? QStringLiteral("graphic_eq")
                                                      : QStringLiteral("upload_file");
        row.name = userData(track.file.name);
        row.meta = rowMeta(track, spellKey);
        row.selected = track.id == selectedId;
        if (track.status == TrackStatus::Decoding || track.status == TrackStatus::Analyzing) row.progress = static_cast<int>(roundHalfUpToInt(track.progress));
        // A failed track that still holds audio gets no remove button, but its reason is set all
        // the same.
        row.removable = track.status == TrackStatus::Error && !track.hasAudio();
        if (row.removable) row.removeLabel = shownWith(texts::removeFile, row.name);
        if (track.status == TrackStatus::Error)
            row.reason = shownWith(texts::trackFailure, row.name, shown(track.message));
        panel.rows.push_back(std::move(row));
    }
    return panel;
}

ListPanel listPanel(const Session& session, const KeySpeller& spellKey) {
    return listPanel(session.tracks(), session.selectedId(), session.exporting(), spellKey);
}

TrackHeading trackHeading(const Track& track) {
    TrackHeading heading;
    heading.kicker = shown(texts::prepareTrack());
    heading.name = userData(audioBasename(track.file.name));
    heading.busy = isBusy(track);
    // Queued has to be tested first, since a queued track also counts as busy and would otherwise
    // read as analysing.
    heading.reanalyzeLabel = shown(track.status == TrackStatus::Queued ? texts::analysisQueued()
                                   : heading.busy                      ? texts::analysing()
                                                                       : texts::reanalyze());
    // The buffer is dereferenced below, so a track without audio leaves here with an empty meta
    // line.
    if (!track.hasAudio()) return heading;
    const DecodedAudio& audio = *track.buffer;
    // Fractions of a second are dropped: 8268750 frames at 44100 Hz last 187.5 s and read "3:07".
    // A sample rate of 0 gives 0 instead of a division by zero.
    const std::int64_t seconds = audio.sampleRate > 0 ? audio.frames() / audio.sampleRate : 0;
    // Tenths of a kilohertz, halves up: 22050 Hz reads 22.1.
    const std::int64_t tenths = roundHalfUpToInt(audio.sampleRate / 100.0);
    // The kilohertz are put together from whole numbers: 44100 Hz is 441 tenths and reads "44.1",
    // 48000 Hz reads "48.0".
    heading.meta = shown(QStringLiteral("%1:%2 · %3.%4 kHz · %5 · %6")
                       .arg(seconds / 60)
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                       .arg(tenths / 10)
                       .arg(tenths % 10)
                       .arg(audio.channelCount() == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono"))
                       .arg(track.format));
    return heading;
}

}  // namespace korvani
