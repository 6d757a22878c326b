// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/track.h"

#include "session/session_texts.h"
#include "session/source_file.h"

#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace korvani {

// Builds the record of a newly added file and answers what a track's present state allows. The
// predicates only read the track and keep nothing, so their answers hold until its fields change.
QString statusName(TrackStatus status) {
    switch (status) {
    case TrackStatus::Queued: return QStringLiteral("queued");
    case TrackStatus::Decoding: return QStringLiteral("decoding");
    case TrackStatus::Analyzing: return QStringLiteral("analyzing");
    case TrackStatus::Ready: return QStringLiteral("ready");
    case TrackStatus::Error: return QStringLiteral("error");
    }
    return {};
}

SourceFile SourceFile::fromPath(const QString& path) {
    // QFileInfo only joins and splits the text here; the size comes from the path's own bytes.
    const QFileInfo info(path);
    struct stat status {};
    // A failed stat is no error here: the size is simply 0.
    const std::int64_t size = ::stat(nativePath(path).constData(), &status) == 0 ? status.st_size : 0;
    return SourceFile{shownPath(info.fileName()), info.absoluteFilePath(), size};
}

Track newTrack(SourceFile file) {
    Track track;
    // The id is random, so adding the same file twice gives two separate tracks.
    track.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    track.file = std::move(file);
    track.message = texts::waitingForAnalysis();
    return track;
}

bool isBusy(const Track& track) {
    return track.status == TrackStatus::Queued || track.status == TrackStatus::Decoding ||
           track.status == TrackStatus::Analyzing;
}

// NaN fails both comparisons and so is refused, as is 0, the value for an unknown tempo.
bool tempoValid(double bpm) { return bpm >= 20.0 && bpm <= 400.0; }

// A track in error can still be exported once it has audio, tempo, key and a start inside the
// audio.
bool canExport(const Track& track) {
    return track.hasAudio() && (track.status == TrackStatus::Ready || track.status == TrackStatus::Error) &&
           tempoValid(track.bpm) && !track.key.isEmpty() && track.start >= 0 && track.start < track.buffer->frames();
}

bool loopValid(const Track& track) {
    // Needs at least two frames: from 100, an end of 101 fails and 102 passes.
    return track.hasAudio() && track.loopEnabled && track.loopEnd > track.loopStart + 1;
}

}  // namespace korvani
