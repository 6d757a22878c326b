// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/base/result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace korvani {

// One track's data for the export job, taken from the track when the export starts, so
// later edits of the track do not reach a running export.
struct ExportItem {
    QString name;        // export file name ("<base>_<key>_<bpm>BPM.wav")
    QString sourceName;  // the file name as added, extension included
    double bpm = 0.0;
    QString key;         // sharp spelling
    int rate = 0;        // decoded sample rate in Hz
    std::int64_t start = 0;  // Sample 0
    // The decoded samples, shared read-only: the session may drop or replace the track
    // while the job reads them, and nothing is copied to hand them over.
    SharedAudio audio;
};

struct ExportRequest {
    bool zip = false;                // the session archive; otherwise exactly one WAV
    std::vector<ExportItem> items;   // in session order
    QString profile;                 // export profile id; "universal" when empty
    double headroomDb = 0.0;         // 0, -6 or -8
};

// The finished file (archive or WAV), or the message of the first failure.
using ExportReply = Result<QByteArray>;

}  // namespace korvani
