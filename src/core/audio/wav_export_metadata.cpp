// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/wav_export_metadata.h"

#include "core/audio/audio_extension.h"
#include "core/audio/little_endian.h"
#include "core/audio/musical_length.h"
#include "core/base/rounding.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace korvani {
namespace {

// Derives musical metadata from a track's tempo, key and length and serialises it as RIFF chunks
// for a WAV file. wavExportMetadata() fills the record, and metadataChunks() turns it into an
// optional "acid" chunk followed by a "LIST" chunk. Sizes and padding are handled in chunk(), for
// outer chunks and nested entries alike, and text is reduced to ASCII on its way into an entry.
constexpr std::uint32_t kAcidPresent = 0x10;
constexpr std::uint32_t kAcidOneShot = 0x01;
constexpr std::uint32_t kAcidRootNoteValid = 0x02;
constexpr std::uint32_t kAcidStretch = 0x04;
// The beat count is a 32-bit field; this is its ceiling, applied both when the record is filled
// and when it is written.
constexpr std::uint32_t kMaxAcidBeats = 0xFFFFFFFFu;

// Profiles whose hosts read the "acid" chunk; the others only get "LIST".
constexpr std::array<QLatin1StringView, 7> kAcidProfiles = {
    QLatin1StringView("universal"), QLatin1StringView("studio-one"),
    QLatin1StringView("cubase"),    QLatin1StringView("fl-studio"),
    QLatin1StringView("pro-tools"), QLatin1StringView("bitwig"),
    QLatin1StringView("reaper"),
};

// The position in this list is the number of semitones above C, so the order must not change. Flat
// spellings such as "Bb" match nothing.
constexpr std::array<QLatin1StringView, 12> kSharpNames = {
    QLatin1StringView("C"),  QLatin1StringView("C#"), QLatin1StringView("D"),
    QLatin1StringView("D#"), QLatin1StringView("E"),  QLatin1StringView("F"),
    QLatin1StringView("F#"), QLatin1StringView("G"),  QLatin1StringView("G#"),
    QLatin1StringView("A"),  QLatin1StringView("A#"), QLatin1StringView("B"),
};

bool isWhole(double value) { return std::isfinite(value) && std::floor(value) == value; }

// Looks up the first word of the key, case-sensitively, and counts up from note 60: "F# minor"
// gives "F#", index 6, so 66. An empty key or a joined form such as "Am" has no root.
std::optional<int> rootMidiOf(const QString& key) {
    qsizetype wordEnd = 0;
    while (wordEnd < key.size() && !key[wordEnd].isSpace()) ++wordEnd;
    const QStringView root = QStringView(key).left(wordEnd);
    for (std::size_t semitone = 0; semitone < kSharpNames.size(); ++semitone) {
        if (root == kSharpNames[semitone]) return 60 + static_cast<int>(semitone);
    }
    return std::nullopt;
}

// Whole values are printed as plain integers, without exponent or decimals. The limit stays below
// 2^53, up to which a double holds each integer exactly.
QString decimalText(double value) {
    if (isWhole(value) && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<std::int64_t>(value));
    // The fewest digits that still read back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray acidChunk(const WavExportMetadata& metadata) {
    // Stretch and one-shot exclude each other. An exact loop with a known root gives 0x10 | 0x04 |
    // 0x02 = 0x16; anything that is not an exact loop gives 0x11.
    std::uint32_t flags = kAcidPresent | (metadata.exactLoop ? kAcidStretch : kAcidOneShot);
    if (metadata.exactLoop && metadata.rootMidi) flags |= kAcidRootNoteValid;

    // Clamped in 64 bits before narrowing, so a large count cannot wrap around and a count of 0 is
    // written as 1.
    const auto beats = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(metadata.beats, 1, kMaxAcidBeats));
    // A meter part of 0 counts as not set and falls back to 4, here and for the numerator.
    const auto meterDenominator = static_cast<std::uint16_t>(
        metadata.meterDenominator != 0 ? metadata.meterDenominator : 4);
    const auto meterNumerator = static_cast<std::uint16_t>(
        metadata.meterNumerator != 0 ? metadata.meterNumerator : 4);
    const float tempo = std::isnan(metadata.tempo) ? 0.0f : static_cast<float>(metadata.tempo);

    QByteArray body(24, '\0');
    // The writers do no bounds check. The offsets below cover the 24 bytes exactly, so a new field
    // needs a larger body.
    char* at = body.data();
    putLe32(at + 0, flags);
    // Written even when the root flag is unset, with 0 for an unknown root; the flag says whether
    // the field counts.
    putLe16(at + 4, static_cast<std::uint16_t>(metadata.rootMidi.value_or(0)));
    putLe16(at + 6, 0x8000);
    // Floats go through their bit pattern so that the integer writer fixes their byte order too.
    putLe32(at + 8, std::bit_cast<std::uint32_t>(0.0f));
    putLe32(at + 12, beats);
    putLe16(at + 16, meterDenominator);  // denominator before numerator
    putLe16(at + 18, meterNumerator);
    putLe32(at + 20, std::bit_cast<std::uint32_t>(tempo));
    return chunk("acid", body);
}

QByteArray listChunk(const WavExportMetadata& metadata) {
    const QString tempoText = formatTwoDecimals(metadata.tempo);
    QStringList keyParts;
    if (!metadata.key.isEmpty()) keyParts << metadata.key;
    // A tempo of 0 is left out of the key entry, while the comment entry names the tempo in any
    // case.
    if (metadata.tempo != 0) keyParts << tempoText + QStringLiteral(" BPM");
    const QString comment =
        QStringLiteral("DAW=") + metadata.profile + QStringLiteral("; BPM=") + tempoText +
        QStringLiteral("; KEY=") + (metadata.key.isEmpty() ? QStringLiteral("unknown") : metadata.key) +
        QStringLiteral("; SAMPLE_RATE=") + decimalText(metadata.sampleRate) +
        QStringLiteral("; SAMPLE_0=") + QString::number(metadata.startSample) +
        QStringLiteral("; LOOP=") + (metadata.exactLoop ? QStringLiteral("yes") : QStringLiteral("no"));

    // The list type comes first, as four bare characters without a size, and counts towards the
    // size of the "LIST" chunk.
    QByteArray body("INFO");
    body += infoSubChunk("ISFT", metadata.software);
    body += infoSubChunk("INAM", metadata.name.isEmpty() ? QStringLiteral("Track") : metadata.name);
    body += infoSubChunk("IKEY", keyParts.join(QStringLiteral(" · ")));
    body += infoSubChunk("ICMT", comment);
    return chunk("LIST", body);
}

}  // namespace

// Returns nothing when tempo or rate is not above 0 or when a position is not a whole number.
// Other problems, such as a start past the end, still give a record, only without a measured
// length.
std::optional<WavExportMetadata> wavExportMetadata(const QString& profile, double bpm,
                                                   const QString& key, double totalSamples,
                                                   double start, double rate,
                                                   const QString& name) {
    if (!(bpm > 0) || !isWhole(totalSamples) || !isWhole(start) || !(rate > 0))
        return std::nullopt;

    // The meter is fixed at 4/4 here, so whether a loop is exact is judged in bars of four beats.
    const auto length = musicalLength(totalSamples, start, rate, bpm, 4);

    WavExportMetadata metadata;
    metadata.profile = profile.isEmpty() ? QStringLiteral("universal") : profile;
    metadata.tempo = bpm;
    metadata.key = key.trimmed();
    metadata.rootMidi = rootMidiOf(metadata.key);
    // Without a length, the beat count and the exact-loop mark keep the defaults of the record.
    if (length) {
        // Clamped to what the "acid" beat count can hold.
        const double beats = std::min(roundHalfUp(length->beats), double{kMaxAcidBeats});
        // Audio shorter than half a beat rounds to 0 and is raised to 1. The upper clamp comes
        // before the cast because converting an out-of-range double to an integer is undefined.
        metadata.beats = std::max<std::int64_t>(1, static_cast<std::int64_t>(beats));
        metadata.exactLoop = length->perfect;
    }
    // Compared after the empty profile was replaced, so an empty one gets the chunk as "universal"
    // does. An id that is not listed gets none.
    metadata.includeAcid =
        std::find(kAcidProfiles.begin(), kAcidProfiles.end(), metadata.profile) != kAcidProfiles.end();
    metadata.software = QStringLiteral("Korvani");
    const QString base = audioBasename(name);
    metadata.name = base.isEmpty() ? QStringLiteral("Track") : base;
    metadata.sampleRate = rate;
    metadata.startSample = static_cast<std::int64_t>(start);
    return metadata;
}

// No metadata gives an empty list, so the caller can add up and copy the chunks without a special
// case.
std::vector<QByteArray> metadataChunks(const std::optional<WavExportMetadata>& metadata) {
    std::vector<QByteArray> chunks;
    if (!metadata) return chunks;
    if (metadata->includeAcid) chunks.push_back(acidChunk(*metadata));
    chunks.push_back(listChunk(*metadata));
    return chunks;
}

// Builds id, size, body and pad byte. A longer id is cut to four characters but a shorter one is
// not filled up, so callers must pass four for the header to be 8 bytes.
QByteArray chunk(QByteArrayView id, QByteArrayView body) {
    QByteArray out;
    out.reserve(8 + body.size() + 1);
    out.append(id.first(std::min<qsizetype>(4, id.size())));
    // The size leaves out both the header and the pad byte: a body of 5 bytes stores 5 but takes
    // up 14 in all.
    appendLe32(out, static_cast<std::uint32_t>(body.size()));
    out.append(body);
    // RIFF chunks start at even offsets; without this byte a reader would look for the next chunk
    // one byte off.
    if (body.size() % 2 != 0) out.append('\0');
    return out;
}

// The closing zero is part of the body and counts in its size: "Track" is stored with size 6 and
// needs no pad byte.
QByteArray infoSubChunk(QByteArrayView id, const QString& text) {
    QByteArray body = ascii(text);
    body.append('\0');
    return chunk(id, body);
}

// Compatibility decomposition comes first so that characters with an ASCII equivalent survive,
// such as the "fi" ligature as two letters.
QByteArray ascii(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QByteArray out(decomposed.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char16_t unit = decomposed[i].unicode();
        // One byte per UTF-16 unit, so a character outside the basic plane becomes two question
        // marks. Control characters are replaced too, so no zero byte inside the text can end it
        // early.
        out[i] = (unit >= 0x20 && unit <= 0x7E) ? static_cast<char>(unit) : '?';
    }
    return out;
}

}  // namespace korvani
