// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "media/audio_decoder.h"
#include "media/container_probe.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <random>

namespace korvani {
namespace {

using fixtures::tone;
using Bytes = std::vector<std::uint8_t>;

// Neither probing nor decoding may yield audio; both must return (ASan watches the rest).
void expectRefused(const Bytes& bytes, const QString& name) {
    // The probe may succeed here, since a cut file can still have a whole header; its result only
    // picks the decode rate, with 44100 standing in for a failure or a rate of 0. The refusal
    // itself must come from decodeAudio. The limit of -1 asks for the whole file, so the decoder
    // cannot stop early and miss the damage.
    const auto info = probeContainer(bytes, name);
    const int rate = info.ok() && info->sampleRate > 0 ? info->sampleRate : 44100;
    const auto audio = decodeAudio(bytes, name, DecodeRequest{rate, -1, nullptr});
    EXPECT_FALSE(audio.ok()) << qPrintable(name) << " decoded to " << audio->frames() << " frames";
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(HostileInput, GarbageUnderEveryExtensionIsRefused) {
    const Bytes zeros(8192, 0);
    const Bytes noise = randomBytes(65536, 7);
    // The same three inputs, empty, all zero and noise, go in under nine extensions, which makes
    // 27 refusals that must not depend on the name.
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
        // At 128 kbit/s and 44.1 kHz a frame without padding is 144 * 128000 / 44100 = 417 bytes,
        // rounded down. The 4 header bytes plus 413 filler bytes put the next header exactly where
        // a parser looks for it.
        bytes.resize(bytes.size() + 413, 0xFF);
    }
    expectRefused(bytes, "sync.mp3");
}

TEST(HostileInput, WavClaimingFourGigabytesIsRefused) {
    auto bytes = fixtures::readBytes(tone("hostile-src.wav", 0.5, 44100, 2));
    // The end iterator is moved back by one to leave out the literal's terminating zero, which
    // does not follow the chunk name in the file.
    const auto data = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
    ASSERT_NE(data, bytes.end());
    // This is the offset of the chunk's size field, not a size: the four bytes right after the
    // name.
    const auto size = static_cast<std::size_t>(data - bytes.begin()) + 4;
    // The field is little-endian, so F0 FF FF FF claims 4294967280 bytes, while half a second of
    // 16-bit stereo at 44100 is only 88200.
    for (std::size_t i = 0; i < 4; ++i) bytes[size + i] = i == 0 ? 0xF0 : 0xFF;
    expectRefused(bytes, "huge.wav");

    // 0xFFFFFFFF is how streaming writers say "length unknown": decode what is there.
    bytes[size] = 0xFF;
    const auto audio = decodeAudio(bytes, "stream.wav", DecodeRequest{44100, -1, nullptr});
    ASSERT_TRUE(audio.ok()) << qPrintable(audio.message());
    // Frames count per channel: 0.5 s at 44100 gives 22050, so the audio present came through
    // whole.
    EXPECT_EQ(audio->frames(), 22050);
}

// With faststart the index comes before the media data, so a cut can leave it whole with audio
// missing behind it. The plain m4a has its index at the end and loses it to the same cut.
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
        // Decoded by libvorbisfile, behind the same check.
        {"ogg", [] { return fixtures::framingPatchedVorbis(tone("hostile.ogg", 2.0, 44100, 2, {"-c:a", "libvorbis"})); }},
    };
    for (const auto& [ext, make] : kFiles) {
        const QString path = make();
        ASSERT_FALSE(path.isEmpty());
        const Bytes whole = fixtures::readBytes(path);
        // Even with 80 percent of the file there, the decoder must refuse it and not return the
        // shorter audio it could read.
        for (double keep : {0.01, 0.5, 0.8}) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * keep));
            SCOPED_TRACE(testing::Message() << qPrintable(path) << " cut to " << keep);
            expectRefused(cut, QStringLiteral("cut.") + QString::fromLatin1(ext));
        }
    }
}

// Where the last Ogg page or ADTS frame of a whole file begins.
std::size_t lastUnitStart(const Bytes& file, const char* ext) {
    if (std::string_view(ext) == "ogg") {
        const char capture[] = "OggS";
        // Searches for the last match of the four letters, without the literal's terminating zero.
        // If there is none, the result is the file size.
        return static_cast<std::size_t>(std::find_end(file.begin(), file.end(), capture, capture + 4) - file.begin());
    }
    std::size_t offset = 0;
    for (;;) {
        // The ADTS frame length has 13 bits spread over three bytes and includes the header: 2 low
        // bits of byte 3, all of byte 4, 3 high bits of byte 5. With 0, 0x2E and 0x7F there, it is
        // 46 * 8 + 3 = 371.
        const std::size_t length = (file[offset + 3] & 0x03u) << 11 | file[offset + 4] << 3 | file[offset + 5] >> 5;
        // The first frame that reaches the end of the file is the last one. The walk needs an
        // unaltered file that begins on a frame, because a length of 0 would never advance it.
        if (offset + length >= file.size()) return offset;
        offset += length;
    }
}

Bytes withTail(Bytes file, std::initializer_list<std::uint8_t> tail) {
    file.insert(file.end(), tail);
    return file;
}

QString oggTone() { return tone("tail.ogg", 2.0, 44100, 2, {"-c:a", "libvorbis"}); }
QString rejectedVorbis() { return fixtures::framingPatchedVorbis(oggTone()); }
QString aacTone() { return tone("tail.aac", 2.0, 44100, 2, {"-c:a", "aac"}); }

// For each case make supplies the file, alter changes a copy of its bytes, and decodes selects
// which outcome is checked.
struct EndCase {
    const char* label;
    const char* ext;
    QString (*make)();
    Bytes (*alter)(Bytes file);
    bool decodes;  // to as many frames as the untouched file; otherwise refused as cut short
};

// Bytes after the last whole page or frame that do not begin another are ignored, as
// players ignore them; a page or frame that begins and is not all there is a cut.
TEST(HostileInput, OnlyAPageOrFrameThatBeginsCanBeCut) {
    // The sizes sit just inside the format limits. An Ogg page header has 27 fixed bytes, so 26
    // zeros cannot hold one, and a cut 10 bytes into the last page leaves a header begun but
    // unfinished. Four bytes of an ADTS frame stop before its length field is complete. The two
    // false starts carry the right marker but impossible fields: Ogg version 7 where only 0 is
    // defined, and a sampling index of 15, which ADTS forbids.
    const EndCase kCases[] = {
        {"ogg_line_break_after_last_page", "ogg", oggTone, [](Bytes f) { return withTail(f, {'\r', '\n', 0}); }, true},
        {"ogg_zeros_short_of_a_header", "ogg", oggTone, [](Bytes f) { f.resize(f.size() + 26, 0); return f; }, true},
        {"ogg_capture_pattern_of_no_page", "ogg", oggTone,
         [](Bytes f) { return withTail(f, {'O', 'g', 'g', 'S', 7, 0xFF, 0xFF}); }, true},
        {"ogg_cut_in_last_page_header", "ogg", oggTone,
         [](Bytes f) { f.resize(lastUnitStart(f, "ogg") + 10); return f; }, false},
        {"ogg_last_page_one_byte_short", "ogg", oggTone, [](Bytes f) { f.pop_back(); return f; }, false},
        {"libvorbis_line_break_after_last_page", "ogg", rejectedVorbis,
         [](Bytes f) { return withTail(f, {'\r', '\n', 0}); }, true},
        {"libvorbis_last_page_one_byte_short", "ogg", rejectedVorbis, [](Bytes f) { f.pop_back(); return f; }, false},
        {"aac_zeros_after_last_frame", "aac", aacTone, [](Bytes f) { return withTail(f, {0, 0, 0}); }, true},
        {"aac_sync_word_of_no_frame", "aac", aacTone,
         [](Bytes f) { return withTail(f, {0xFF, 0xF1, 0xFF, 0xFF, 0xFF}); }, true},
        {"aac_cut_in_last_frame_header", "aac", aacTone,
         [](Bytes f) { f.resize(lastUnitStart(f, "aac") + 4); return f; }, false},
        {"aac_last_frame_one_byte_short", "aac", aacTone, [](Bytes f) { f.pop_back(); return f; }, false},
    };
    for (const EndCase& c : kCases) {
        SCOPED_TRACE(c.label);
        const QString path = c.make();
        ASSERT_FALSE(path.isEmpty());
        const QString name = QStringLiteral("end.") + QString::fromLatin1(c.ext);
        const Bytes whole = fixtures::readBytes(path);
        // The untouched file sets the expected count. A fixed 88200 would not suit AAC, whose
        // frames usually hold 1024 samples, so 2 s do not fill a whole number of them.
        const auto full = decodeAudio(whole, name, DecodeRequest{44100, -1, nullptr});
        ASSERT_TRUE(full.ok()) << qPrintable(full.message());
        const Bytes altered = c.alter(whole);
        if (!c.decodes) {
            expectRefused(altered, name);
            continue;
        }
        const auto audio = decodeAudio(altered, name, DecodeRequest{44100, -1, nullptr});
        // Records the failure and moves on, so one bad case does not hide the results of those
        // after it.
        if (!audio.ok()) {
            ADD_FAILURE() << qPrintable(audio.message());
            continue;
        }
        EXPECT_EQ(audio->frames(), full->frames());
        EXPECT_EQ(audio->channelCount(), 2);
    }
}

// Distinct tones per channel, so the channel order of both decoders can be compared.
QString distinctChannels(const QString& name, const char* layout, int channels) {
    return fixtures::cached(name, [&](const QString& path) {
        QStringList expressions;
        for (int c = 0; c < channels; ++c) {
            // Both loudness and pitch rise with the channel: the first has amplitude 0.1 at 300
            // Hz, the sixth 0.6 at 1150 Hz, still below full scale.
            expressions << QStringLiteral("0.1*%1*sin(2*PI*%2*t)").arg(c + 1).arg(300 + 170 * c);
        }
        const QString source = QStringLiteral("aevalsrc=%1:c=%2:s=44100:d=2")
                                   .arg(expressions.join(QLatin1Char('|')), QLatin1String(layout));
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:a", "libvorbis", path});
    });
}

// libvorbisfile stands in where libavformat refuses a Vorbis header: the probe reports what
// libavformat reports for the untouched file, and the audio is what libavcodec decodes
// from it, sample for sample and channel for channel.
TEST(HostileInput, VorbisThatLibavformatRefusesIsReadByLibvorbis) {
    const struct {
        const char* name;
        const char* layout;
        // Stereo alone would not show a missing reorder: for 5.1, Vorbis stores the centre second,
        // while FFmpeg's layout has it third.
        int channels;
    } kFiles[] = {{"vorbis-stereo.ogg", "stereo", 2}, {"vorbis-5.1.ogg", "5.1", 6}};
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        const QString original = distinctChannels(QString::fromLatin1(f.name), f.layout, f.channels);
        const QString patched = fixtures::framingPatchedVorbis(original);
        ASSERT_FALSE(patched.isEmpty());
        ASSERT_TRUE(fixtures::ffmpegDecodes(original));
        // Without this check both files could go through libavformat, and the comparison below
        // would prove nothing about libvorbisfile.
        ASSERT_FALSE(fixtures::ffmpegDecodes(patched)) << "libavformat reads this header now; find another";

        const Bytes bytes = fixtures::readBytes(patched);
        const auto expectedInfo = probeContainer(fixtures::readBytes(original), "a.ogg");
        const auto info = probeContainer(bytes, "a.ogg");
        ASSERT_TRUE(expectedInfo.ok() && info.ok()) << qPrintable(info.ok() ? expectedInfo.message() : info.message());
        EXPECT_EQ(info->sampleRate, 44100);
        EXPECT_EQ(info->channels, f.channels);
        EXPECT_EQ(info->codec, expectedInfo->codec);
        EXPECT_EQ(info->container, expectedInfo->container);
        ASSERT_TRUE(info->durationSeconds.has_value());
        EXPECT_DOUBLE_EQ(*info->durationSeconds, expectedInfo->durationSeconds.value_or(0));

        // Asking for the files' own rate of 44100 keeps resampling out of the sample comparison.
        const auto expected = decodeAudio(fixtures::readBytes(original), "a.ogg", DecodeRequest{44100, -1, nullptr});
        const auto audio = decodeAudio(bytes, "a.ogg", DecodeRequest{44100, -1, nullptr});
        ASSERT_TRUE(expected.ok() && audio.ok()) << qPrintable(audio.ok() ? expected.message() : audio.message());
        EXPECT_EQ(audio->sampleRate, 44100);
        // Two seconds at 44100 are 88200 frames. These counts are asserted before the loop because
        // it indexes both results with the same positions.
        ASSERT_EQ(audio->frames(), 88200);
        ASSERT_EQ(expected->frames(), 88200);
        ASSERT_EQ(audio->channelCount(), f.channels);
        for (std::size_t c = 0; c < audio->channels.size(); ++c) {
            float worst = 0;
            for (std::size_t i = 0; i < audio->channels[c].size(); ++i) {
                worst = std::max(worst, std::abs(audio->channels[c][i] - expected->channels[c][i]));
            }
            // The bound is about three steps of 16-bit audio, enough for rounding differences
            // between decoders but far below the 0.1 amplitude of the quietest channel, so swapped
            // channels fail.
            EXPECT_LT(worst, 1e-4f) << "channel " << c;
        }
    }
}

}  // namespace
}  // namespace korvani
