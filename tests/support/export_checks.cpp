// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "export_checks.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace korvani::exportchecks {
namespace {

// Reads exported files back so tests can compare them with what was asked for. WAV files are split
// into chunks by a bounds-checked walk, and the chunk bodies are then decoded by the lookup, text
// and loop-field readers. Archives and samples go through external tools whose failure becomes an
// empty optional or -1. The expected samples are computed separately in the same interleaved
// 24-bit form as the decoded ones, so the two vectors compare directly. Multi-byte fields are
// assembled byte by byte, which avoids alignment and host byte order.
std::uint32_t le32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}
std::uint16_t le16(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

}  // namespace

std::optional<std::vector<RiffChunk>> riffChunks(const QByteArray& file) {
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return std::nullopt;
    // The RIFF size leaves out the tag and the size field itself, so a 44-byte file must state 36.
    if (le32(file.constData() + 4) != static_cast<std::uint32_t>(file.size() - 8)) return std::nullopt;
    std::vector<RiffChunk> chunks;
    qsizetype at = 12;
    while (at < file.size()) {
        if (at + 8 > file.size()) return std::nullopt;
        const qsizetype size = le32(file.constData() + at + 4);
        if (at + 8 + size > file.size()) return std::nullopt;
        chunks.push_back({file.mid(at, 4), file.mid(at + 8, size)});
        // Chunks start on even offsets and the pad byte isn't counted in the size: a 5-byte body
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return chunks;
}

QByteArray chunkIds(const std::vector<RiffChunk>& chunks) {
    QByteArrayList ids;
    for (const RiffChunk& chunk : chunks) ids << chunk.id;
    return ids.join('|');
}

// Gives the first match, as a pointer into the caller's vector; it dangles once that vector is
// changed or destroyed.
const RiffChunk* findChunk(const std::vector<RiffChunk>& chunks, const char* id) {
    for (const RiffChunk& chunk : chunks)
        if (chunk.id == id) return &chunk;
    return nullptr;
}

QJsonObject infoTexts(const RiffChunk& list) {
    QJsonObject texts;
    if (!list.body.startsWith("INFO")) return texts;
    qsizetype at = 4;
    // Starts after the 4-byte list type and stops when fewer than 8 bytes are left for a sub-chunk
    // header. A size running past the end yields the text that is there, since mid() clips, and
    // then ends the loop.
    while (at + 8 <= list.body.size()) {
        const QByteArray id = list.body.mid(at, 4);
        const qsizetype size = le32(list.body.constData() + at + 4);
        QByteArray text = list.body.mid(at + 8, size);
        // Drops just one terminator, so any further NUL padding stays visible in the text.
        if (text.endsWith('\0')) text.chop(1);
        texts.insert(QString::fromLatin1(id), QString::fromLatin1(text));
        at += 8 + size + (size % 2);
    }
    return texts;
}

AcidFields acidFields(const RiffChunk& acid) {
    AcidFields fields;
    // A body too short for the tempo at bytes 20 to 23 gives all-zero fields rather than a partial
    // read.
    if (acid.body.size() < 24) return fields;
    const char* b = acid.body.constData();
    fields.flags = le32(b);
    fields.rootNote = le16(b + 4);
    fields.beats = le32(b + 12);
    fields.meterDenominator = le16(b + 16);
    fields.meterNumerator = le16(b + 18);
    // The tempo is stored as IEEE float bits, so they are copied, not converted: 0x42F00000
    // becomes 120.0.
    const std::uint32_t tempoBits = le32(b + 20);
    std::memcpy(&fields.tempo, &tempoBits, 4);
    return fields;
}

std::optional<QJsonObject> inspectZip(const QString& archivePath, const QString& extractTo) {
    QProcess process;
    QStringList arguments{QStringLiteral(KORVANI_ZIP_INSPECTOR), archivePath};
    if (!extractTo.isEmpty()) arguments << extractTo;
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    // The exit code is read only after the wait succeeds; the script's error output goes to the
    // test log.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

int unzipTest(const QString& archivePath) {
    QProcess process;
    process.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archivePath});
    if (!process.waitForFinished(60000)) return -1;
    // A crash or timeout gives -1, which keeps it apart from the exit codes of unzip itself.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::optional<std::vector<std::int32_t>> decodeWithFfmpeg(const QString& wavPath) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", wavPath, "-f", "s32le", "-c:a", "pcm_s32le", "-"});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return std::nullopt;
    const QByteArray raw = process.readAllStandardOutput();
    std::vector<std::int32_t> samples(static_cast<std::size_t>(raw.size() / 4));
    // The signed shift keeps the sign while dropping the low byte: 0xFFFFFF00 becomes -1 and
    // 0x7FFFFF00 becomes 8388607.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 24-bit values arrive in the top bits of 32.
        samples[i] = static_cast<std::int32_t>(le32(raw.constData() + 4 * i)) >> 8;
    }
    return samples;
}

std::vector<std::int32_t> expectedPcm24(const DecodedAudio& audio, std::int64_t start, double gain) {
    std::vector<std::int32_t> out;
    for (std::int64_t frame = start; frame < audio.frames(); ++frame) {
        for (const auto& channel : audio.channels) {
            double y = static_cast<double>(channel[static_cast<std::size_t>(frame)]) * gain;
            // NaN has to be caught before the clamp, because fmin(1.0, NaN) returns 1.0 and would
            // turn it into full scale.
            y = std::isnan(y) ? 0.0 : std::fmax(-1.0, std::fmin(1.0, y));
            const double scale = y < 0 ? 8388608.0 : 8388607.0;
            // Adding a half and flooring rounds ties upwards on both sides of zero: 0.5 gives
            // 4194303.5 and becomes 4194304, while -1.0 gives exactly -8388608.
            out.push_back(static_cast<std::int32_t>(std::floor(y * scale + 0.5)));
        }
    }
    return out;
}

std::uint32_t zlibCrc(const QByteArray& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both come back as an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asking for the same name again wipes what the earlier call left there, so each test needs its
// own name.
QString scratch(const QString& name) {
    QDir dir(QStringLiteral(KORVANI_TEST_TMP) + QStringLiteral("/export/") + name);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

}  // namespace korvani::exportchecks
