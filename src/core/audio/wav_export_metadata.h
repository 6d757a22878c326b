// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korvani {

// What an exported WAV says about its tempo, key and loop character; decides its
// "acid" and "LIST"/"INFO" chunks.
struct WavExportMetadata {
    QString profile;                 // export profile id, "universal" when none was given
    double tempo = 0;                // BPM, above 0
    QString key;                     // trimmed, empty when the track has none
    std::optional<int> rootMidi;     // 60..71 for a sharp-spelled root, none otherwise
    std::int64_t beats = 1;          // whole beats from Sample 0, at least 1
    int meterNumerator = 4;
    int meterDenominator = 4;
    bool exactLoop = false;
    bool includeAcid = false;
    QString software;
    QString name;                    // source name without its audio extension, or "Track"
    double sampleRate = 0;
    std::int64_t startSample = 0;

    friend bool operator==(const WavExportMetadata&, const WavExportMetadata&) = default;
};

// None when the tempo is not above 0, the total or start is not a whole number, or the
// rate is not above 0; such a file then gets no extra chunk at all.
std::optional<WavExportMetadata> wavExportMetadata(const QString& profile, double bpm,
                                                   const QString& key, double totalSamples,
                                                   double start, double rate,
                                                   const QString& name);

// The extra chunks in file order: "acid" when included, then "LIST"; empty for none.
std::vector<QByteArray> metadataChunks(const std::optional<WavExportMetadata>& metadata);

// A RIFF chunk: 4-byte id, little-endian body size, body, one zero pad byte when odd.
QByteArray chunk(QByteArrayView id, QByteArrayView body);

// An INFO sub-chunk: the text folded to ASCII and zero-terminated, padded to even length.
QByteArray infoSubChunk(QByteArrayView id, const QString& text);

// NFKD, then every UTF-16 unit outside space..tilde becomes '?', one byte per unit.
QByteArray ascii(const QString& text);

}  // namespace korvani
