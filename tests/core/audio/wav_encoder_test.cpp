// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/wav_encoder.h"
#include "core/audio/audio_texts.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace korvani {
namespace {

using Samples = std::vector<float>;

// For the double parameters, start and headroom; the sample tests take their own NaN of type
// float.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads the four bytes from the highest address down, so the last one ends up most significant: 3C
// 00 00 00 gives 60. The cast to an unsigned byte matters because char may be signed, and a byte
// such as 0xFF would otherwise extend its sign over the bits already gathered.
std::uint32_t le32(const QByteArray& data, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

std::int32_t sample24(const QByteArray& data, qsizetype at) {
    const std::uint32_t raw = static_cast<std::uint8_t>(data[at]) |
                              (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 8) |
                              (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 2])) << 16);
    // Moves bit 23 into the sign bit, then shifts back so that the sign fills the top byte. The
    // bytes 00 00 80 give 0x800000, then 0x80000000, and finally -8388608 instead of 8388608.
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

// The defaults stand for a plain export: from the first frame, headroom off, no metadata, 44100
// Hz. Tests therefore name only what they vary.
Result<QByteArray> encode(const std::vector<Samples>& channels, double start = 0, double headroom = 0,
                          const std::optional<WavExportMetadata>& metadata = std::nullopt, int rate = 44100) {
    const std::vector<ChannelView> views(channels.begin(), channels.end());
    return encodeWav(views, rate, start, headroom, metadata);
}

// Holds only for files without metadata, where the data size is at byte 40 and the samples begin
// at 44. Channels come back interleaved, so in stereo frame n is at entries 2n and 2n + 1. The
// loop ends by the data size and not the file size, which keeps a pad byte from being read as a
// sample.
std::vector<std::int32_t> samplesOf(const QByteArray& wav) {
    const qsizetype dataSize = le32(wav, 40);
    std::vector<std::int32_t> out;
    for (qsizetype at = 44; at < 44 + dataSize; at += 3) out.push_back(sample24(wav, at));
    return out;
}

TEST(EncodeWav, CanonicalHeaderWithoutMetadata) {
    const auto wav = encode({Samples(10, 0.25f), Samples(10, -0.25f)}, 0, 0, std::nullopt, 48000);
    ASSERT_TRUE(wav.ok());
    const QByteArray& bytes = *wav;
    // Ten frames of two channels at three bytes each make 60 bytes. That is even, so no pad
    // follows.
    ASSERT_EQ(bytes.size(), 44 + 60);
    EXPECT_EQ(bytes.left(4), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size field itself: 104 - 8 =
    // 96.
    EXPECT_EQ(le32(bytes, 4), 36u + 60u);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    // The length is given explicitly because the literal contains zero bytes, at which a plain
    // string conversion would stop.
    EXPECT_EQ(bytes.mid(20, 4), QByteArray("\x01\x00\x02\x00", 4));  // PCM, 2 channels
    EXPECT_EQ(le32(bytes, 24), 48000u);
    // Bytes per second: the rate times the six bytes of a stereo frame.
    EXPECT_EQ(le32(bytes, 28), 48000u * 6);
    EXPECT_EQ(bytes.mid(32, 4), QByteArray("\x06\x00\x18\x00", 4));  // block align 6, 24 bits
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 60u);
    const auto samples = samplesOf(bytes);
    EXPECT_EQ(samples[0], 2097152);   // 0.25 * 8388607 rounded half up
    EXPECT_EQ(samples[1], -2097152);  // -0.25 * 8388608
}

// RIFF chunks are aligned to two bytes, so data of odd length gets one zero byte after it. Mono
// with an odd number of frames is the case that needs it; a stereo frame is six bytes and always
// even. A start of 7 in 8 frames leaves exactly one frame, the shortest export.
TEST(EncodeWav, LengthsPadAndOneFrame) {
    struct Case { int channels; std::size_t frames; double start; std::uint32_t dataSize; int pad; };
    const Case cases[] = {
        {1, 3, 0, 9, 1},  {1, 4, 0, 12, 0}, {2, 3, 0, 18, 0},
        {1, 8, 7, 3, 1},  {2, 8, 7, 6, 0},  {1, 8, 6, 6, 0},
    };
    for (const Case& c : cases) {
        std::vector<Samples> channels(static_cast<std::size_t>(c.channels), Samples(c.frames, 0.5f));
        // Marks the last frame, so that the final check can tell whether the export runs to the
        // end of the track.
        channels[0].back() = -1.0f;
        const auto wav = encode(channels, c.start);
        ASSERT_TRUE(wav.ok());
        const QByteArray& bytes = *wav;
        EXPECT_EQ(bytes.size(), 44 + static_cast<qsizetype>(c.dataSize) + c.pad);
        EXPECT_EQ(le32(bytes, 40), c.dataSize);  // never includes the pad
        // Unlike the data size, the RIFF size counts the pad: 9 bytes of data make a file of 54
        // bytes, a RIFF size of 46 and a data size of 9.
        EXPECT_EQ(le32(bytes, 4), static_cast<std::uint32_t>(bytes.size() - 8));
        if (c.pad) {
            EXPECT_EQ(bytes.back(), '\0');
        }
        // The first channel comes first within a frame, so its last sample is one whole frame
        // before the end of the data.
        EXPECT_EQ(sample24(bytes, 44 + c.dataSize - 3 * c.channels), -8388608);
    }
}

// Negative samples scale by 8388608 and the others by 8388607, so both ends of the 24-bit range
// are reached without overflow. Rounding is floor(x + 0.5), which sends halves up and not away
// from zero: -2.5 becomes -2 and -0.5 becomes 0.
TEST(EncodeWav, ScalesClampsAndRoundsHalfUp) {
    struct Case { float sample; std::int32_t written; };
    const Case cases[] = {
        {1.3f, 8388607},   {-1.7f, -8388608}, {1.0f, 8388607},   {-1.0f, -8388608},
        {0.5f, 4194304},   // 4194303.5 goes up
        {-2.5f / 8388608, -2}, {-0.5f / 8388608, 0}, {-1.5f / 8388608, -1},
        {0.0f, 0},         {-0.0f, 0},        {kInf, 8388607},   {-kInf, -8388608},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    Samples samples;
    // All cases go into one mono file, so the written sample i belongs to case i.
    for (const Case& c : cases) samples.push_back(c.sample);
    const auto wav = encode({samples});
    ASSERT_TRUE(wav.ok());
    const auto written = samplesOf(*wav);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(written[i], cases[i].written) << cases[i].sample;
}

// The file is written in packed blocks and may be asked for in pieces of any size (an
// archive takes it a slice at a time): every piece must give the bytes of the whole, and
// every sample, wherever it falls in a block or a lane, the value of the plain formula.
TEST(EncodeWav, AnyPiecesGiveTheWholeFileAndEverySampleItsValue) {
    std::vector<Samples> channels(2);
    // The fixed seed gives the same samples on each run, so a failing index can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    const float special[] = {1.0f, -1.0f, 0.0f, -0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(),
                             0.5f, -2.5f / 8388608, -0.5f / 8388608, 1.5f / 8388608};
    // The strides 7 and 5 are odd, so the special values fall on every position within a group of
    // 4, 8 or 16 samples, and not only on the first.
    for (int i = 0; i < 2500; ++i) {  // past two blocks of 1024 frames and a lane remainder
        channels[0].push_back(i % 7 == 0 ? special[(i / 7) % std::size(special)] : level(random));
        channels[1].push_back(i % 5 == 0 ? special[(i / 5) % std::size(special)] : level(random) * 0.5f);
    }
    const std::vector<ChannelView> views(channels.begin(), channels.end());
    // With headroom off the gain is 1; at -6 it is below 1, because the left channel rises above
    // the ceiling. Both have to match the plain formula.
    for (const double headroom : {0.0, -6.0}) {
        SCOPED_TRACE(headroom);
        // Starting at frame 3 shifts the source against the blocks and leaves 2497 frames: two
        // full blocks and 449 more.
        const Result<WavWriter> writer = WavWriter::prepare(views, 44100, 3, headroom);
        ASSERT_TRUE(writer.ok());
        const QByteArray whole = writer->file();
        ASSERT_EQ(static_cast<std::uint64_t>(whole.size()), writer->size());
        EXPECT_EQ(whole, *encodeWav(views, 44100, 3, headroom));

        const double gain = *exportGain(views, 3, headroom);
        const std::vector<std::int32_t> written = samplesOf(whole);
        ASSERT_EQ(written.size(), 2u * 2497u);
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Undoes the interleaving and the start offset: written sample 5 is channel 1, frame 3
            // + 2 = 5.
            double y = static_cast<double>(channels[i % 2][3 + i / 2]) * gain;
            // Has to come before the clamp, which passes NaN through; converting NaN to an integer
            // is undefined.
            if (std::isnan(y)) y = 0;
            y = std::clamp(y, -1.0, 1.0);
            const auto expected = static_cast<std::int32_t>(std::floor(y * (y < 0 ? 8388608.0 : 8388607.0) + 0.5));
            ASSERT_EQ(written[i], expected) << "sample " << i;
        }

        // The file is 15026 bytes long. Pieces of 1 and 5 bytes cut through header fields and
        // samples, 4096 ends inside a sample, and 65536 asks for the whole file at once.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, std::size_t{65536}}) {
            // Filled with a value other than zero, so that zero bytes the writer forgets, in the
            // header for instance, do not pass as written.
            QByteArray pieces(whole.size(), '\xAA');
            for (std::uint64_t at = 0; at < writer->size(); at += piece) {
                // The last piece is cut to what remains: with 4096 it is 15026 - 12288 = 2738
                // bytes.
                const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece, writer->size() - at));
                writer->write(at, pieces.data() + at, length);
            }
            EXPECT_EQ(pieces, whole) << "pieces of " << piece;
        }
    }
}

TEST(EncodeWav, HeadroomLowersThePeakToTheCeiling) {
    const Samples samples = {0.3f, 1.2f, -1.2f, 0.6f, -0.05f};
    const auto wav = encode({samples}, 0, -6);
    ASSERT_TRUE(wav.ok());
    const auto written = samplesOf(*wav);
    // The ceiling at -6 dB is 10^(-6/20), about 0.5012, divided by the peak. The peak is taken as
    // the float 1.2f, which differs slightly from the double 1.2.
    const double gain = 0.5011872336272722 / static_cast<double>(1.2f);
    // The peak lands on the ceiling: 0.5011872 * 8388607 is about 4204262.7 and rounds to 4204263.
    // The negative peak uses the other scale, about -4204263.2, and reaches the same magnitude.
    EXPECT_EQ(written[1], 4204263);
    EXPECT_EQ(written[2], -4204263);
    EXPECT_EQ(written[0], static_cast<std::int32_t>(std::floor(0.3f * gain * 8388607 + 0.5)));
    EXPECT_EQ(written[4], static_cast<std::int32_t>(std::floor(-0.05f * gain * 8388608 + 0.5)));

    const std::vector<ChannelView> views = {samples};
    EXPECT_DOUBLE_EQ(*exportGain(views, 0, -6), gain);
    const Samples full = {1.0f, -0.5f};
    const std::vector<ChannelView> fullViews = {full};
    // With a peak of exactly 1 the gain is the ceiling itself, so the two constants are the values
    // for -6 and -8 dB.
    EXPECT_EQ(*exportGain(fullViews, 0, -6), 0.5011872336272722);
    EXPECT_EQ(*exportGain(fullViews, 0, -8), 0.3981071705534972);
    EXPECT_EQ(*exportGain(fullViews, 0, 0), 1.0);
    EXPECT_EQ(*exportGain(fullViews, 0, kNaN), 1.0);  // not a number counts as off
}

// Where the peak from the start onwards is already under the ceiling, the gain stays at 1. In the
// second case the start skips 0.99 and -1.0, which leaves a peak of 0.3; in the third, 0.39 is
// just under the -8 dB ceiling of 0.398. Silence has a peak of 0, which must not end up as a
// divisor.
TEST(EncodeWav, HeadroomNeverRaisesAndIgnoresAudioBeforeSampleZero) {
    struct Case { Samples samples; double start; double headroom; };
    const Case cases[] = {
        {{0.4f, -0.1f, 0.2f}, 0, -6},                  // peak below the ceiling
        {{0.99f, -1.0f, 0.2f, -0.3f, 0.1f}, 2, -6},    // loud click before Sample 0
        {{0.3f, -0.39f, 0.1f}, 0, -8},
        {Samples(5, 0.0f), 0, -8},                     // silence
    };
    for (const Case& c : cases) {
        const auto lowered = encode({c.samples, c.samples}, c.start, c.headroom);
        const auto off = encode({c.samples, c.samples}, c.start, 0);
        ASSERT_TRUE(lowered.ok() && off.ok());
        // Compares whole files, so even a gain a hair away from 1 that changed a single sample
        // would show.
        EXPECT_EQ(*lowered, *off);
    }
    // An infinite sample must not take the gain to 0 and silence the export: the finite
    // peak sets the gain and the infinity is clamped to full scale.
    const auto withInfinity = encode({Samples{0.8f, kInf, -0.2f}}, 0, -6);
    ASSERT_TRUE(withInfinity.ok());
    const auto written = samplesOf(*withInfinity);
    // The finite peak is 0.8, so the gain is 0.5012 / 0.8 and this sample lands on the ceiling.
    EXPECT_EQ(written[0], static_cast<std::int32_t>(std::floor(0.5011872336272722 * 8388607 + 0.5)));
    EXPECT_EQ(written[1], 8388607);

    const auto silence = encode({Samples(5, 0.0f)}, 0, -8);
    EXPECT_EQ(silence->mid(44), QByteArray(16, '\0'));  // 15 bytes of data and the pad
}

// One corrupt sample far above the music would take the gain so low that the rest rounds
// to nothing: the export would be silence with one click, reported as success.
TEST(EncodeWav, HeadroomRefusesAGainThatWouldSilenceTheTrack) {
    // A sine with a single sample in the middle, index 2205, replaced by the spike. The sine sets
    // how loud the music is, the spike sets the peak and with it the gain.
    const auto sine = [](float amplitude, float spike, double start = 0) {
        Samples samples(4410);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * static_cast<float>(std::sin(0.06 * i));
        samples[samples.size() / 2] = spike;
        return std::pair{samples, start};
    };
    struct Case { const char* what; Samples samples; double start; double headroom; bool refused; };
    // At -6 dB the gain is about 0.5 / 3e9 = 1.7e-10. The music then reaches less than a
    // thousandth of one 24-bit step, and all of it rounds to 0.
    const auto [corrupt, at0] = sine(0.5f, 3.0e9f);
    // The peak goes by magnitude, so a negative spike has to lead to the same refusal.
    const auto [corruptNegative, at1] = sine(0.5f, -7.0e8f);
    const auto [loudSpike, at2] = sine(0.5f, 200.0f);        // -52 dB for the music: quiet, not silent
    const auto [quietMusic, at3] = sine(2.0e-5f, 0.9f);       // a few steps of 24 bits, lowered a little
    // The case starts at 2300, after the spike at 2205, so the spike must not count for the gain.
    const auto [spikeBeforeStart, at4] = sine(0.5f, 3.0e9f);
    const Case cases[] = {
        {"one huge sample at -6", corrupt, 0, -6, true},
        {"one huge negative sample at -8", corruptNegative, 0, -8, true},
        {"a loud but plausible spike", loudSpike, 0, -6, false},
        {"quiet music and an ordinary peak", quietMusic, 0, -8, false},
        {"the huge sample before Sample 0", spikeBeforeStart, 2300, -6, false},
        {"headroom off keeps the clamp", corrupt, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wav = encode({c.samples, c.samples}, c.start, c.headroom);
        EXPECT_EQ(wav.ok(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(wav.message(), texts::headroomWouldSilence());
        }
        // A refused export holds no file to look at.
        if (!wav.ok()) continue;
        // What is written still sounds: most samples are not zero.
        const auto written = samplesOf(*wav);
        const auto zeros = std::count(written.begin(), written.end(), 0);
        // The sine itself passes close to zero now and then, so a few zeros are allowed, but fewer
        // than one in ten.
        EXPECT_LT(zeros, static_cast<std::ptrdiff_t>(written.size() / 10));
    }
}

// The count behind the refusal may stop early on long tracks once the rest could not change
// it: a hundredth kept is the line, wherever in the track those samples lie.
TEST(EncodeWav, HeadroomRefusalCountsTheWholeOfALongTrack) {
    // A spike of 1000 at -6 dB keeps only samples of 1.2e-4 and more; 1e-5 still sounds.
    const auto track = [](std::size_t keptSamples, bool keptAtTheEnd) {
        // A hundredth of 300000 samples is 3000, so the cases with 2000 and 3500 kept samples lie
        // on either side of the line.
        Samples samples(300000);
        // At full gain these are about 84 steps of 24 bits and can be heard. After the gain for
        // the spike, about 5.0e-4, they are 0.04 of a step and round to 0.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2 ? 1.0e-5f : -1.0e-5f);
        for (std::size_t i = 0; i < keptSamples; ++i)
            samples[keptAtTheEnd ? samples.size() - 2 - i : i] = (i % 2 ? 0.01f : -0.01f);
        // Set last, at the one index the loop above leaves free: samples kept at the end start
        // from the one before it. They become about 42 steps after the gain and so count as kept.
        samples.back() = 1000.0f;
        return samples;
    };
    struct Case { std::size_t kept; bool atTheEnd; bool refused; };
    const Case cases[] = {{2000, false, true}, {2000, true, true}, {3500, false, false}, {3500, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept << (c.atTheEnd ? " kept at the end" : " kept at the start"));
        const Samples samples = track(c.kept, c.atTheEnd);
        const std::vector<ChannelView> views{samples, samples};
        // The refusal comes from the gain calculation, so it can be checked without encoding a
        // file.
        EXPECT_EQ(!exportGain(views, 0, -6).ok(), c.refused);
    }
}

// The chunks push the data chunk back by their combined size, so its tag is at 36 + extra and its
// size field at 40 + extra. The fixed offsets in samplesOf do not apply to such a file.
TEST(EncodeWav, MetadataChunksStandBetweenFormatAndData) {
    const auto metadata = wavExportMetadata(QStringLiteral("universal"), 120, QStringLiteral("A Minor"),
                                            705600, 0, 44100, QStringLiteral("Song.wav"));
    const auto chunks = metadataChunks(metadata);
    const auto wav = encode({Samples(5, 0.1f)}, 0, 0, metadata);
    ASSERT_TRUE(wav.ok());
    const QByteArray& bytes = *wav;
    const qsizetype extra = chunks[0].size() + chunks[1].size();
    EXPECT_EQ(bytes.mid(36, extra), chunks[0] + chunks[1]);
    EXPECT_EQ(bytes.mid(36 + extra, 4), "data");
    EXPECT_EQ(le32(bytes, 40 + extra), 15u);
    // Five mono frames give 15 bytes, and one pad byte follows. The RIFF size checked next has to
    // cover the chunks and the pad as well.
    EXPECT_EQ(bytes.size(), 44 + extra + 15 + 1);
    EXPECT_EQ(le32(bytes, 4), static_cast<std::uint32_t>(bytes.size() - 8));
}

// When several inputs are wrong, the first failed check gives the message: channel count, then
// start, then equal lengths, then headroom. Several cases break more than one rule to fix that
// order.
TEST(EncodeWav, FailuresInCheckOrder) {
    const QString channelsMessage = QString::fromUtf8("Nur Mono oder Stereo wird unterstützt.");
    const QString cutMessage = QString::fromUtf8("Ungültiger Schnittpunkt.");
    const QString lengthMessage = QString::fromUtf8("Audiokanäle haben unterschiedliche Längen.");
    const QString headroomMessage = QString::fromUtf8("Ungültiger Headroom-Wert.");
    struct Case { std::vector<Samples> channels; double start; double headroom; QString message; };
    const Samples ten(10, 0.1f), five(5, 0.1f);
    // The start has to be a whole number from 0 to below the length of the first channel: 10 in 10
    // frames leaves nothing to export, and an empty channel has no valid start. With lengths 10
    // and 5, a start of 7 passes that check and fails only on the lengths. Minus infinity is
    // refused as headroom, although NaN counts as off.
    const Case cases[] = {
        {{}, 0, 0, channelsMessage},
        {{ten, ten, ten}, -1, -3, channelsMessage},
        {{ten, five}, -1, -3, cutMessage},
        {{ten}, 1.5, 0, cutMessage},
        {{ten}, kNaN, 0, cutMessage},
        {{ten}, 10, 0, cutMessage},
        {{Samples{}}, 0, 0, cutMessage},
        {{ten, five}, 7, -3, lengthMessage},
        {{ten, five}, 0, 0, lengthMessage},
        {{ten}, 0, -3, headroomMessage},
        {{ten}, 0, 6, headroomMessage},
        {{ten}, 0, -std::numeric_limits<double>::infinity(), headroomMessage},
    };
    for (const Case& c : cases) {
        const auto wav = encode(c.channels, c.start, c.headroom);
        ASSERT_FALSE(wav.ok()) << c.message.toStdString();
        EXPECT_EQ(wav.message(), c.message) << c.start << " " << c.headroom;
    }
    const std::vector<ChannelView> views = {ten};
    // Called directly, exportGain checks the headroom too, with the same message as the encoder.
    EXPECT_EQ(exportGain(views, 0, -7).message(), headroomMessage);
}

// Reserves address space only: the encoder must refuse before it reads or allocates.
class HugeChannels : public ::testing::Test {
protected:
    // The smallest stereo length that does not fit: 6 * 715827877 + 36 = 4294967298, while one
    // frame fewer gives 4294967292, which is still below the limit of 4294967295.
    static constexpr std::size_t kFrames = 715827877;  // stereo: 36 + 6 * frames > 0xFFFFFFFF
    void SetUp() override {
        bytes_ = kFrames * sizeof(float);
        for (void*& mapping : mappings_) {
            // Each channel spans about 2.7 GiB. Without a reservation, pages take up memory only
            // when touched, so the test stays cheap as long as the encoder refuses from the
            // lengths alone.
            mapping = mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            // A system that cannot provide the range says nothing about the encoder, so the test
            // is skipped and not failed. TearDown still runs after a skip here.
            if (mapping == MAP_FAILED) GTEST_SKIP() << "cannot reserve address space";
        }
    }
    void TearDown() override {
        // After a failed first mapping the second pointer is still null, and the failed one holds
        // MAP_FAILED, which is not null. Both have to be left out, since neither was mapped.
        for (void* mapping : mappings_)
            if (mapping && mapping != MAP_FAILED) munmap(mapping, bytes_);
    }
    ChannelView channel(int index) const {
        return {static_cast<const float*>(mappings_[index]), kFrames};
    }
    // Kept for TearDown, which has to unmap the same length that was mapped.
    std::size_t bytes_ = 0;
    void* mappings_[2] = {nullptr, nullptr};
};

TEST_F(HugeChannels, RefusesARiffSizeAbove4GiB) {
    const std::vector<ChannelView> views = {channel(0), channel(1)};
    // The headroom is 0 here, so nothing calls for a peak scan; the size has to be refused before
    // any output buffer of about 4 GiB is requested.
    const auto wav = encodeWav(views, 96000, 0, 0);
    ASSERT_FALSE(wav.ok());
    EXPECT_EQ(wav.message(), QString::fromUtf8("Die WAV ist zu groß."));
    // An invalid headroom is reported first.
    EXPECT_EQ(encodeWav(views, 96000, 0, -3).message(), QString::fromUtf8("Ungültiger Headroom-Wert."));
}

}  // namespace
}  // namespace korvani
