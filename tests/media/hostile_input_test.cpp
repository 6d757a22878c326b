#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace korvani {
namespace {

using fixtures::tone;
using Bytes = std::vector<std::uint8_t>;

// Neither probing nor decoding may yield audio; both must return (ASan watches the rest).
void expectRefused(const Bytes& bytes, const QString& name) {
    const auto info = probeContainer(bytes, name);
    const int rate = info.ok() && info->sampleRate > 0 ? info->sampleRate : 44100;
    const auto audio = decodeAudio(bytes, name, DecodeRequest{rate, -1, nullptr});
    EXPECT_FALSE(audio.ok()) << qPrintable(name) << " decoded to " << audio->frames() << " frames";
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(HostileInput, GarbageUnderEveryExtensionIsRefused) {
    const Bytes zeros(8192, 0);
    const Bytes noise = randomBytes(65536, 7);
    for (const char* ext : {"wav", "wave", "flac", "ogg", "oga", "opus", "m4a", "aac", "mp3"}) {
        const QString name = QStringLiteral("x.") + QString::fromLatin1(ext);
        expectRefused({}, name);
        expectRefused(zeros, name);
        expectRefused(noise, name);
    }
}

// Headers that look like MPEG audio frames (MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, each
// followed by another one frame length on) but carry no audio data at all.
TEST(HostileInput, Mp3OfOnlySyncWordsIsRefused) {
    Bytes bytes;
    for (int frame = 0; frame < 400; ++frame) {
        const std::uint8_t header[] = {0xFF, 0xFB, 0x90, 0x00};
        bytes.insert(bytes.end(), std::begin(header), std::end(header));
        bytes.resize(bytes.size() + 413, 0xFF);
    }
    expectRefused(bytes, "sync.mp3");
}

TEST(HostileInput, WavClaimingFourGigabytesIsRefused) {
    auto bytes = fixtures::readBytes(tone("hostile-src.wav", 0.5, 44100, 2));
    const auto data = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
    ASSERT_NE(data, bytes.end());
    const auto size = static_cast<std::size_t>(data - bytes.begin()) + 4;
    for (std::size_t i = 0; i < 4; ++i) bytes[size + i] = i == 0 ? 0xF0 : 0xFF;
    expectRefused(bytes, "huge.wav");

    // 0xFFFFFFFF is how streaming writers say "length unknown": decode what is there.
    bytes[size] = 0xFF;
    const auto audio = decodeAudio(bytes, "stream.wav", DecodeRequest{44100, -1, nullptr});
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    EXPECT_EQ(audio->frames(), 22050);
}

QString fasterStartM4a() {
    return tone("hostile-faststart.m4a", 2.0, 44100, 2, {"-c:a", "aac", "-movflags", "+faststart"});
}

TEST(HostileInput, TruncatedFilesAreRefused) {
    const std::pair<const char*, QString (*)()> kFiles[] = {
        {"wav", [] { return tone("hostile.wav", 2.0, 44100, 2); }},
        {"flac", [] { return tone("hostile.flac", 2.0, 44100, 2); }},
        {"ogg", [] { return tone("hostile.ogg", 2.0, 44100, 2, {"-c:a", "libvorbis"}); }},
        {"opus", [] { return tone("hostile.opus", 2.0, 48000, 2, {"-c:a", "libopus"}); }},
        {"m4a", [] { return tone("hostile.m4a", 2.0, 44100, 2, {"-c:a", "aac"}); }},
        {"m4a", fasterStartM4a},
        {"aac", [] { return tone("hostile.aac", 2.0, 44100, 2, {"-c:a", "aac"}); }},
        {"mp3", [] { return tone("hostile.mp3", 2.0, 44100, 2, {"-c:a", "libmp3lame"}); }},
    };
    for (const auto& [ext, make] : kFiles) {
        const QString path = make();
        ASSERT_FALSE(path.isEmpty());
        const Bytes whole = fixtures::readBytes(path);
        for (double keep : {0.01, 0.5, 0.8}) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * keep));
            SCOPED_TRACE(testing::Message() << qPrintable(path) << " cut to " << keep);
            expectRefused(cut, QStringLiteral("cut.") + QString::fromLatin1(ext));
        }
    }
}

}  // namespace
}  // namespace korvani
