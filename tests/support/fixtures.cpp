// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace korvani::fixtures {

// Makes audio files for tests and keeps them in one scratch folder, so that a finished one is used
// again. Both tone() and framingPatchedVorbis() go through cached(), the first with ffmpeg and the
// second with a byte edit, and return an empty string when the making fails. The Ogg helpers edit
// the first page's body in place and then renew its checksum, so readers do not reject the page
// for a stale one. floatWav() only builds bytes in memory.
QString scratchDir() {
    const QString dir = QStringLiteral(KORVANI_TEST_TMP "/audio");
    QDir().mkpath(dir);
    return dir;
}

// The name alone decides whether a file is reused, so a recipe changed under the same name keeps
// giving the old file until that is deleted.
QString cached(const QString& name, const std::function<bool(const QString& path)>& make) {
    const QString path = scratchDir() + QLatin1Char('/') + name;
    if (QFile::exists(path)) return path;
    // Keeps the suffix on the temporary name, because ffmpeg picks the output format from it.
    const QString dot = name.contains(QLatin1Char('.')) ? name.mid(name.lastIndexOf(QLatin1Char('.'))) : QString();
    // A fresh name for each attempt keeps parallel processes apart, and an unfinished file never
    // stands under the final name.
    const QString partial = scratchDir() + QStringLiteral("/tmp-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + dot;
    if (!make(partial)) {
        QFile::remove(partial);
        return {};
    }
    // Another process may have won the race; its file is as good as ours.
    if (!QFile::rename(partial, path)) QFile::remove(partial);
    // QFile::rename does not overwrite, so it also fails when the file is already there; looking
    // at the path counts that as success.
    return QFile::exists(path) ? path : QString();
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged so that the failure message below includes what the program wrote to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait comes first, as the exit status means nothing before the end. It also fails for a
    // program that did not start.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

// The name must differ for each mix of length, rate, channels and codec, since cached() compares
// nothing else.
QString tone(const QString& name, double seconds, int rate, int channels, const QStringList& codecArgs) {
    return cached(name, [&](const QString& path) {
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds, 0, 'g', 12),
                         QStringLiteral("-ac"), QString::number(channels)};
        // ffmpeg applies options to the next file named, so these must stand between the input and
        // the output path.
        args += codecArgs;
        args += path;
        return run(QStringLiteral("ffmpeg"), args);
    });
}

// An unreadable file and an empty one both give an empty vector.
std::vector<std::uint8_t> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

bool writeBytes(const QString& path, std::span<const std::uint8_t> bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const auto written = file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return written == static_cast<qint64>(bytes.size());
}

// Pass 32 or 64 for bits: the header takes the value as given, but anything except 64 writes
// four-byte samples.
std::vector<std::uint8_t> floatWav(std::span<const double> interleaved, int channels, int rate, int bits) {
    std::vector<std::uint8_t> out;
    // Lowest byte first whatever the host's order: put(0x1234, 2) appends 34 12.
    auto put = [&out](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Byte by byte: gcc 12 at -O3 takes a range insert into the still empty vector for an
    // overflow (-Wstringop-overflow), which stopped the release build.
    auto tag = [&out](const char* text) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
    };
    const auto width = static_cast<std::uint32_t>(bits / 8);
    const auto data = static_cast<std::uint32_t>(interleaved.size()) * width;
    tag("RIFF");
    // Counts all after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header, then
    // the samples. Four 64-bit samples give 36 + 32 = 68.
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(3, 2);  // IEEE float
    put(static_cast<std::uint64_t>(channels), 2);
    put(static_cast<std::uint64_t>(rate), 4);
    put(static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(channels) * width, 4);
    put(static_cast<std::uint64_t>(channels) * width, 2);
    put(static_cast<std::uint64_t>(bits), 2);
    tag("data");
    put(data, 4);
    for (double v : interleaved) {
        if (bits == 64) {
            std::uint64_t raw;
            std::memcpy(&raw, &v, 8);
            put(raw, 8);
        } else {
            const auto f = static_cast<float>(v);
            std::uint32_t raw;
            std::memcpy(&raw, &f, 4);
            put(raw, 4);
        }
    }
    return out;
}

// Starts at zero, takes the high bit first and has no final inversion, so zlib's crc32 gives other
// values.
std::uint32_t oggCrc(std::span<const std::uint8_t> page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The edit gets a fixed span and cannot change the length. If it returns false, the checksum is
// left alone, so it should refuse before it writes.
bool patchFirstOggPacket(std::vector<std::uint8_t>& file, const std::function<bool(std::span<std::uint8_t>)>& edit) {
    if (file.size() < 27 || std::memcmp(file.data(), "OggS", 4) != 0) return false;
    const std::size_t segments = file[26];
    const std::size_t headerSize = 27 + segments;
    if (file.size() < headerSize) return false;
    std::size_t bodySize = 0;
    // The body length is the sum of the segment table: a 30-byte packet has one segment, so the
    // body starts at 28 and the page ends at 58.
    for (std::size_t i = 0; i < segments; ++i) bodySize += file[27 + i];
    if (file.size() < headerSize + bodySize) return false;
    if (!edit(std::span(file.data() + headerSize, bodySize))) return false;
    std::uint8_t* crcField = file.data() + 22;
    // The checksum is defined over the page with this field zero.
    std::memset(crcField, 0, 4);
    const std::uint32_t crc = oggCrc(std::span(file.data(), headerSize + bodySize));
    for (int i = 0; i < 4; ++i) crcField[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return true;
}

bool patchOpusInputRate(std::vector<std::uint8_t>& file, std::uint32_t rate) {
    return patchFirstOggPacket(file, [rate](std::span<std::uint8_t> head) {
        if (head.size() < 19 || std::memcmp(head.data(), "OpusHead", 8) != 0) return false;
        // The input rate sits in bytes 12 to 15, lowest first: 44100 is stored as 44 AC 00 00.
        for (int i = 0; i < 4; ++i) head[12 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
        return true;
    });
}

QString framingPatchedVorbis(const QString& original) {
    const QString name = QFileInfo(original).completeBaseName() + QStringLiteral("-framing.ogg");
    return cached(name, [&](const QString& path) {
        auto bytes = readBytes(original);
        const bool patched = patchFirstOggPacket(bytes, [](std::span<std::uint8_t> id) {
            // "\x01vorbis", version, channels, rate, three bit rates, block sizes, framing byte.
            if (id.size() != 30 || std::memcmp(id.data(), "\x01vorbis", 7) != 0 || id[29] != 0x01) return false;
            // The framing bit stays set and the bit above it is set as well.
            id[29] = 0x03;
            return true;
        });
        return patched && writeBytes(path, bytes);
    });
}

// Unlike run(), prints nothing on failure; -xerror turns a decoding error into a failing exit
// code.
bool ffmpegDecodes(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace korvani::fixtures
