// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/import_steps.h"

#include "core/audio/mp3_rate.h"
#include "core/base/large_pages.h"
#include "session/session_texts.h"
#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include <QFile>

#include <memory>
#include <span>

namespace korvani {

namespace {

// Turns one file on disk into decoded audio or one line of failure text. importFile reads the
// whole file, chooseDecodeTarget picks the rate and refuses what the headers already rule out, the
// decoder runs with that rate and a frame cap, and checkDecodedAudio applies the limits again to
// what came out. No state is kept between calls, so this can run on a worker thread; the memory
// check stands apart because its caller has to supply the session's total.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.b.flac" gives "flac", and a name without a dot or with a final
    // one gives an empty text.
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

}  // namespace

Result<DecodeTarget> chooseDecodeTarget(const QString& fileName, std::span<const std::uint8_t> bytes) {
    if (fileName.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        // MP3 rates are 8 to 48 kHz by construction; duration and channels wait for the decode.
        const Result<int> rate = mp3Rate(bytes);
        if (!rate) return rate.error();
        return DecodeTarget{*rate, QStringLiteral("MP3")};
    }
    const auto info = probeContainer(bytes, fileName);
    // A probe that finds no usable rate counts as an unknown format, not as an unsupported rate.
    if (!info || info->sampleRate <= 0) return Error{texts::formatNotRecognised()};
    // Opus decodes at 48 kHz whatever input rate its header names, so a file marked 44100 gets
    // 48000 here.
    const int rate = info->codec.contains(QLatin1String("opus"), Qt::CaseInsensitive) ? 48000 : info->sampleRate;
    if (rate < kMinSampleRate || rate > kMaxSampleRate) return Error{texts::rateNotSupported()};
    // Duration and channels may be missing from the probe; such a file passes here and meets the
    // same limits in checkDecodedAudio.
    if (info->durationSeconds && *info->durationSeconds > kMaxSeconds) return Error{texts::tooLong()};
    if (info->channels && *info->channels > kMaxChannels) return Error{texts::tooManyChannels()};
    return DecodeTarget{rate, extensionOf(fileName).toUpper()};
}

Status checkDecodedAudio(const DecodedAudio& audio) {
    // Exactly 20 minutes still passes: at 44100 Hz that is 52,920,000 frames, and one more is
    // refused.
    if (audio.frames() > std::int64_t{kMaxSeconds} * audio.sampleRate) return Error{texts::tooLong()};
    if (audio.channelCount() > kMaxChannels) return Error{texts::tooManyChannels()};
    return succeeded();
}

Status checkSessionMemory(std::uint64_t heldBytes, std::uint64_t incomingBytes) {
    if (heldBytes + incomingBytes > kSessionAudioBytes) return Error{texts::sessionMemoryFull()};
    return succeeded();
}

Result<ImportedAudio> importFile(const SourceFile& file, const std::atomic<bool>* cancel) {
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly)) return Error{source.errorString()};
    // Read straight into fresh memory: zero-filling the whole file first would touch every
    // page twice, and on long files that first touch is most of the reading time.
    const auto capacity = static_cast<std::size_t>(std::max<qint64>(source.size(), 0));
    const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(capacity, 1));
    preferLargePages(storage.get(), capacity);
    const qint64 read = source.read(reinterpret_cast<char*>(storage.get()), static_cast<qint64>(capacity));
    if (read < 0) return Error{source.errorString()};
    source.close();
    // The view ends at the count really read, since the storage behind it was never initialised.
    const std::span<const std::uint8_t> bytes(storage.get(), static_cast<std::size_t>(read));

    const auto target = chooseDecodeTarget(file.name, bytes);
    if (!target) return target.error();

    // Anything past 20 minutes is refused below, so decoding need not go further.
    const DecodeRequest request{target->rate, std::int64_t{kMaxSeconds} * target->rate, cancel};
    auto decoded = decodeAudio(bytes, file.name, request);
    if (!decoded) return Error{texts::cannotDecode()};
    if (Status limits = checkDecodedAudio(*decoded); !limits) return limits.error();
    return ImportedAudio{std::make_shared<const DecodedAudio>(std::move(decoded).value()), target->format};
}

}  // namespace korvani
