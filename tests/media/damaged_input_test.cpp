// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include "fixtures.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace korvani {
namespace {

using fixtures::tone;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kMiB = 1024 * 1024;

// 20 minutes of stereo silence at 96 kHz: 231 KB of FLAC that decodes to 879 MiB.
QString flacBomb() {
    return fixtures::cached("bomb-96k-20min.flac", [](const QString& path) {
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=96000:cl=stereo",
                                        "-t", "1200", "-c:a", "flac", path});
    });
}

// The same stream with its STREAMINFO total ("unknown"): nothing says how far it expands.
Bytes withoutFlacLength(Bytes flac) {
    // "fLaC", the block header, then rate, channels and bits end in the total's top nibble.
    flac[8 + 13] &= 0xF0;
    std::fill(flac.begin() + 8 + 14, flac.begin() + 8 + 18, std::uint8_t{0});
    return flac;
}

Result<DecodedAudio> decode(const Bytes& bytes, const QString& name, int rate, std::uint64_t byteLimit,
                            std::int64_t frameLimit = -1) {
    DecodeRequest request{rate, frameLimit, nullptr};
    request.byteLimit = byteLimit;
    return decodeAudio(bytes, name, request);
}

// A decompression bomb is refused by the limits as it decodes, not after: a declared length
// at once, an undeclared one when the audio reaches the limit. The frame limit (20 minutes)
// works the same way.
TEST(DecodeLimits, RefuseFromTheDeclaredLengthAndAsFramesArrive) {
    const Bytes declared = fixtures::readBytes(flacBomb());
    ASSERT_FALSE(declared.empty());
    const Bytes undeclared = withoutFlacLength(declared);
    const Bytes shortTone = fixtures::readBytes(tone("limits-3s.flac", 3.0, 44100, 2));
    struct Case {
        const char* what;
        const Bytes* bytes;
        int rate;
        std::uint64_t byteLimit;
        std::int64_t frameLimit;
        std::optional<Error> failure;  // none: decodes
        std::int64_t frames;
    };
    const Case cases[] = {
        {"declared past the memory", &declared, 96000, 400 * kMiB, -1, exceedsByteLimit(), 0},
        {"undeclared past the memory", &undeclared, 96000, 16 * kMiB, -1, exceedsByteLimit(), 0},
        {"declared past 20 minutes", &declared, 96000, UINT64_MAX, 1200 * 48000, declaredTooLong(), 0},
        {"3 s within 2 MiB", &shortTone, 44100, 2 * kMiB, -1, std::nullopt, 132300},
        {"3 s, one byte short", &shortTone, 44100, 132300 * 8 - 1, -1, exceedsByteLimit(), 0},
        {"3 s within exactly its bytes", &shortTone, 44100, 132300 * 8, -1, std::nullopt, 132300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        const auto audio = decode(*c.bytes, "bomb.flac", c.rate, c.byteLimit, c.frameLimit);
        if (!c.failure) {
            ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
            EXPECT_EQ(audio->frames(), c.frames);
        } else {
            ASSERT_FALSE(audio.ok());
            EXPECT_EQ(audio.message().toStdString(), c.failure->message.toStdString());
            EXPECT_EQ(audio.error().kind, c.failure->kind);
        }
    }
}

// The probe's duration is what the import checks first; the bomb declares its 20 minutes.
TEST(DecodeLimits, TheUndeclaredBombHasNoDurationToRefuseItEarlier) {
    const Bytes undeclared = withoutFlacLength(fixtures::readBytes(flacBomb()));
    const auto info = probeContainer(undeclared, "bomb.flac");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->sampleRate, 96000);
    EXPECT_FALSE(info->durationSeconds && *info->durationSeconds > 1200 - 1);
}

Bytes riffChunk(const char* id, const Bytes& body) {
    Bytes chunk(id, id + 4);
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    chunk.insert(chunk.end(), body.begin(), body.end());
    if (body.size() % 2) chunk.push_back(0);
    return chunk;
}

Bytes noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// An M4A whose "mdhd" (the track's own length) says `frames` instead of the truth.
Bytes withMdhdDuration(Bytes m4a, std::uint32_t frames) {
    const char tag[] = "mdhd";
    const auto at = std::search(m4a.begin(), m4a.end(), tag, tag + 4);
    if (at == m4a.end() || *(at + 4) != 0) return {};
    // version 0: flags (3), creation (4), modification (4), time scale (4), duration (4).
    auto duration = at + 4 + 4 + 4 + 4 + 4;
    for (int i = 3; i >= 0; --i) *duration++ = static_cast<std::uint8_t>(frames >> (8 * i));
    return m4a;
}

// Damage that used to decode "successfully" to the wrong audio.
TEST(DamagedFiles, DecodeToTheAudioThatIsThere) {
    // 8 s of WAV, then a second "data" chunk of 23 ms of noise appended after its end.
    Bytes wav = fixtures::readBytes(tone("damaged-8s.wav", 8.0, 44100, 1));
    ASSERT_GT(wav.size(), 44u);
    Bytes junkData = wav;
    const Bytes junk = riffChunk("data", noise(2028, 3));
    junkData.insert(junkData.end(), junk.begin(), junk.end());
    // The same junk behind a LIST chunk: still after the real audio.
    Bytes junkAfterList = wav;
    const Bytes list = riffChunk("LIST", Bytes{'I', 'N', 'F', 'O'});
    junkAfterList.insert(junkAfterList.end(), list.begin(), list.end());
    junkAfterList.insert(junkAfterList.end(), junk.begin(), junk.end());

    const Bytes m4a = fixtures::readBytes(tone("damaged-8s.m4a", 8.0, 44100, 2, {"-c:a", "aac"}));
    const Bytes m4aShortLength = withMdhdDuration(m4a, 544);
    ASSERT_FALSE(m4aShortLength.empty());

    struct Case {
        const char* what;
        const Bytes* bytes;
        const Bytes* intact;  // what the file was before the damage
        const char* name;
        std::int64_t extraFrames;  // past the intact length
    };
    const Case cases[] = {
        {"wav with a junk data chunk after its end", &junkData, &wav, "a.wav", 0},
        {"wav with a LIST chunk and junk data after it", &junkAfterList, &wav, "a.wav", 0},
        // Without a length to trust, the encoder's padding (under an AAC frame) stays.
        {"m4a whose track length says 544 frames", &m4aShortLength, &m4a, "a.m4a", 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = probeContainer(*c.bytes, c.name);
        ASSERT_TRUE(info.ok()) << qPrintable(info.message());
        if (QString::fromLatin1(c.name).endsWith("wav")) {
            EXPECT_NEAR(info->durationSeconds.value_or(0), 8.0, 1e-6);
        }
        const auto intact = decode(*c.intact, c.name, 44100, UINT64_MAX);
        const auto audio = decode(*c.bytes, c.name, 44100, UINT64_MAX);
        ASSERT_TRUE(intact.ok() && audio.ok()) << qPrintable(audio.message());
        EXPECT_EQ(intact->frames(), 352800);
        EXPECT_EQ(audio->frames(), intact->frames() + c.extraFrames);
        ASSERT_EQ(audio->channelCount(), intact->channelCount());
        // Every sample of the real audio, none of the noise.
        for (int channel = 0; channel < audio->channelCount(); ++channel) {
            const auto& got = audio->channels[static_cast<std::size_t>(channel)];
            const auto& want = intact->channels[static_cast<std::size_t>(channel)];
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "channel " << channel;
        }
    }
}

}  // namespace
}  // namespace korvani
