// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"
#include "core/analysis/analysis_result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace korvani {

enum class TrackStatus { Queued, Decoding, Analyzing, Ready, Error };

// "queued", "decoding", "analyzing", "ready", "error".
QString statusName(TrackStatus status);

// A file as the user added it: its name (with extension), its size, and where to read it.
struct SourceFile {
    QString name;  // for display and export names: bytes of the path that are not UTF-8 show as U+FFFD
    QString path;  // absolute; keeps such bytes as they are (pathFromNative in source_file.h)
    std::int64_t size = 0;

    static SourceFile fromPath(const QString& path);
};

struct Track {
    QString id;  // UUID v4, canonical form; everything refers to a track by it
    SourceFile file;
    TrackStatus status = TrackStatus::Queued;
    QString message;
    double progress = 0;  // 0 to 100
    double threshold = -60.0;  // dB, for Sample 0 detection
    std::int64_t start = 0;    // Sample 0
    QString key;               // "" or "<note> Major|Minor", sharps only
    double bpm = 0.0;          // 0: not known
    bool loopEnabled = false;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
    int loopBars = 4;
    double waveZoom = 0.0;
    QString format;       // heading label, set while decoding
    SharedAudio buffer;   // decoded audio, kept for the life of the track once present
    bool silent = false;  // the latest Sample 0 detection found no sustained sound
    std::optional<AnalysisResult> result;  // the latest successful analysis
    bool bpmManual = false;
    bool keyManual = false;

    bool hasAudio() const { return buffer != nullptr; }
};

// A fresh `queued` track for an accepted file.
Track newTrack(SourceFile file);

bool isBusy(const Track& track);
bool tempoValid(double bpm);
bool canExport(const Track& track);
bool loopValid(const Track& track);

}  // namespace korvani
