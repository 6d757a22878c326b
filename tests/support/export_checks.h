// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/audio/decoded_audio.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Independent readers of what the export writes: a RIFF walker, Python's zipfile, `unzip -t`
// and the ffmpeg decoder. None of them shares code with the writers.
namespace korvani::exportchecks {

struct RiffChunk {
    QByteArray id;
    QByteArray body;
};

// The chunks after "RIFF"/"WAVE" in file order; nothing when the header or a size is wrong.
std::optional<std::vector<RiffChunk>> riffChunks(const QByteArray& file);
QByteArray chunkIds(const std::vector<RiffChunk>& chunks);  // e.g. "fmt |acid|LIST|data"
const RiffChunk* findChunk(const std::vector<RiffChunk>& chunks, const char* id);
// The INFO texts of a "LIST" chunk, by sub-chunk id.
QJsonObject infoTexts(const RiffChunk& list);

struct AcidFields {
    std::uint32_t flags = 0;
    std::uint16_t rootNote = 0;
    std::uint32_t beats = 0;
    std::uint16_t meterDenominator = 0;
    std::uint16_t meterNumerator = 0;
    float tempo = 0;
};
AcidFields acidFields(const RiffChunk& acid);

// The report of inspect_zip.py (zipfile's view, the local and central records walked by
// hand, the end record); extracts the entries into `extractTo` when given.
std::optional<QJsonObject> inspectZip(const QString& archivePath, const QString& extractTo = {});
// Exit status of `unzip -tq`.
int unzipTest(const QString& archivePath);

// The file decoded by the ffmpeg tool to interleaved 24-bit sample values.
std::optional<std::vector<std::int32_t>> decodeWithFfmpeg(const QString& wavPath);

// What a 24-bit export of `audio` from `start` with `gain` must hold, interleaved: the
// sample scaled, clamped to full scale, times 2^23 below zero and 2^23 - 1 above, rounded
// half up.
std::vector<std::int32_t> expectedPcm24(const DecodedAudio& audio, std::int64_t start, double gain);

std::uint32_t zlibCrc(const QByteArray& bytes);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
QString scratch(const QString& name);  // a fresh, empty folder under the build's scratch area

}  // namespace korvani::exportchecks
