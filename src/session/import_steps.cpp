// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/import_steps.h"

#include "core/audio/mp3_rate.h"
#include "core/base/large_pages.h"
#include "session/diagnostic_log.h"
#include "session/session_texts.h"
#include "session/source_file.h"
#include "media/audio_decoder.h"
#include "media/container_probe.h"


#include <memory>
#include <span>

namespace korvani {

namespace {

// Turns a source file into decoded audio that keeps the import limits. importFile reads the bytes,
// lets chooseDecodeTarget settle the rate and label, decodes under a frame and a byte limit, then
// checks the result; the first failure ends the import. No state is kept between calls, and
// checkSessionMemory is a separate check that importFile does not use.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "mix.v2.flac" gives "flac"; a name without a dot gives an empty text.
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

}  // namespace

// The name decides the path: a file ending in .mp3 in any case gets no container probe, so a
// failed MP3 probe is final.
Result<DecodeTarget> chooseDecodeTarget(const QString& fileName, std::span<const std::uint8_t> bytes) {
    if (fileName.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        // MP3 rates are 8 to 48 kHz by construction; duration and channels wait for the decode.
        const Result<int> rate = mp3Rate(bytes);
        if (!rate) return rate.error();
        return DecodeTarget{*rate, QStringLiteral("MP3")};
    }
    const auto info = probeContainer(bytes, fileName);
    if (!info || info->sampleRate <= 0) return Error{texts::formatNotRecognised()};
    // Opus decodes at 48 kHz whatever input rate its header notes, so a stated 44100 becomes 48000
    // before the range check.
    const int rate = info->codec.contains(QLatin1String("opus"), Qt::CaseInsensitive) ? 48000 : info->sampleRate;
    if (rate < kMinSampleRate || rate > kMaxSampleRate) return Error{texts::rateNotSupported()};
    // A duration or channel count the container leaves out passes here; checkDecodedAudio catches
    // it after the decode.
    if (info->durationSeconds && *info->durationSeconds > kMaxSeconds) return Error{texts::tooLong()};
    if (info->channels && *info->channels > kMaxChannels) return Error{texts::tooManyChannels()};
    return DecodeTarget{rate, extensionOf(fileName).toUpper()};
}

Status checkDecodedAudio(const DecodedAudio& audio) {
    // Compared in frames: at 44100 Hz the limit is 1200 * 44100 = 52920000, and exactly that many
    // still pass.
    if (audio.frames() > std::int64_t{kMaxSeconds} * audio.sampleRate) return Error{texts::tooLong()};
    if (audio.channelCount() > kMaxChannels) return Error{texts::tooManyChannels()};
    return succeeded();
}

Status checkSessionMemory(std::uint64_t heldBytes, std::uint64_t incomingBytes) {
    // Filling the limit exactly is allowed: 400000000 bytes held leave room for 19430400 more.
    if (heldBytes + incomingBytes > kSessionAudioBytes) return Error{texts::sessionMemoryFull()};
    return succeeded();
}

Result<ImportedAudio> importFile(const SourceFile& file, std::uint64_t memoryLeft, const std::atomic<bool>* cancel) {
    const Result<SourceBytes> read = readSourceFile(file.path);
    if (!read) return read.error();
    // Only a view of the bytes in `read`, which must stay alive until the decode is done.
    const std::span<const std::uint8_t> bytes(read->data.get(), read->size);

    const auto target = chooseDecodeTarget(file.name, bytes);
    if (!target) return target.error();

    // Audio past 20 minutes or past the session's free memory is refused anyway, so
    // decoding stops where it gets there (or refuses at once when the stream declares it).
    DecodeRequest request{target->rate, std::int64_t{kMaxSeconds} * target->rate, cancel};
    request.byteLimit = memoryLeft;
    auto decoded = decodeAudio(bytes, file.name, request);
    if (!decoded) {
        if (decoded.error().kind == FailureKind::BeyondFrameLimit) return Error{texts::tooLong()};
        if (decoded.error().kind == FailureKind::BeyondByteLimit) return Error{texts::sessionMemoryFull()};
        return Error{texts::cannotDecode()};
    }
    if (Status limits = checkDecodedAudio(*decoded); !limits) return limits.error();
    if (decoded->memoryCost() > memoryLeft) return Error{texts::sessionMemoryFull()};
    // Replaced samples do not fail the import; they are only logged, before the audio is moved out
    // below.
    if (decoded->replacedSamples > 0)
        logDiagnostic(QStringLiteral("Samples replaced by silence"),
                      QStringLiteral("%1: %2 samples were not finite numbers").arg(file.name).arg(decoded->replacedSamples));
    return ImportedAudio{std::make_shared<const DecodedAudio>(std::move(decoded).value()), target->format};
}

}  // namespace korvani
