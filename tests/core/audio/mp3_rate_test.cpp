// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/mp3_rate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace korvani {
namespace {

using Bytes = std::vector<std::uint8_t>;

const QString kNoMp3 = QString::fromUtf8("Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen.");

enum Version { kMpeg1 = 3, kMpeg2 = 2, kMpeg25 = 0 };

std::array<std::uint8_t, 4> header(int version, int bitRateIndex, int rateIndex, int padding = 0) {
    return {0xFF, static_cast<std::uint8_t>(0xE0 | (version << 3) | (1 << 1) | 1),
            static_cast<std::uint8_t>((bitRateIndex << 4) | (rateIndex << 2) | (padding << 1)), 0x00};
}

// MPEG-1 Layer III at 128 kbit/s: 417 bytes at 44100 Hz, 384 at 48000 Hz, 576 at 32000 Hz.
const auto k44 = header(kMpeg1, 9, 0);
const auto k48 = header(kMpeg1, 9, 1);
const auto k32 = header(kMpeg1, 9, 2);
constexpr std::size_t kLength44 = 417;
constexpr std::size_t kLength48 = 384;
constexpr std::size_t kLength32 = 576;

void put(Bytes& bytes, std::size_t at, const std::array<std::uint8_t, 4>& h) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    std::copy(h.begin(), h.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes id3Tag(std::uint32_t size, bool footer) {
    Bytes tag(10, 0);
    tag[0] = 'I'; tag[1] = 'D'; tag[2] = '3'; tag[3] = 4;
    tag[5] = footer ? 0x10 : 0x00;
    tag[6] = (size >> 21) & 0x7F; tag[7] = (size >> 14) & 0x7F;
    tag[8] = (size >> 7) & 0x7F;  tag[9] = size & 0x7F;
    return tag;
}

TEST(Mp3Rate, ReadsEveryVersionAndRateIndex) {
    struct Case { int version; int bitRateIndex; int rateIndex; int padding; int rate; };
    const Case cases[] = {
        {kMpeg1, 9, 0, 0, 44100}, {kMpeg1, 1, 1, 1, 48000},  {kMpeg1, 14, 2, 0, 32000},
        {kMpeg2, 8, 0, 1, 22050}, {kMpeg2, 14, 1, 0, 24000}, {kMpeg2, 1, 2, 0, 16000},
        {kMpeg25, 1, 0, 0, 11025}, {kMpeg25, 5, 1, 1, 12000}, {kMpeg25, 1, 2, 0, 8000},
    };
    static constexpr int kRates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kRates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    for (const Case& c : cases) {
        const int kbps = (c.version == kMpeg1 ? kRates1 : kRates2)[c.bitRateIndex];
        const std::size_t frameLength =
            static_cast<std::size_t>((c.version == kMpeg1 ? 144 : 72) * kbps * 1000 / c.rate + c.padding);
        Bytes bytes;
        put(bytes, 0, header(c.version, c.bitRateIndex, c.rateIndex, c.padding));
        put(bytes, frameLength, header(c.version, c.bitRateIndex, c.rateIndex));
        const auto rate = mp3Rate(bytes);
        ASSERT_TRUE(rate.ok()) << c.rate;
        EXPECT_EQ(*rate, c.rate);
        // One frame length off (padding ignored or added) must not confirm.
        Bytes shifted;
        put(shifted, 0, header(c.version, c.bitRateIndex, c.rateIndex, c.padding));
        put(shifted, frameLength + 1, header(c.version, c.bitRateIndex, c.rateIndex));
        EXPECT_FALSE(mp3Rate(shifted).ok()) << c.rate;
    }
}

TEST(Mp3Rate, RejectsReservedAndUnsupportedFields) {
    const std::array<std::uint8_t, 4> rejected[] = {
        {0xFF, 0xEB, 0x90, 0x00},  // version 1 (reserved)
        {0xFF, 0xFD, 0x90, 0x00},  // Layer II
        {0xFF, 0xFF, 0x90, 0x00},  // Layer I
        {0xFF, 0xF9, 0x90, 0x00},  // layer 0 (reserved)
        {0xFF, 0xFB, 0x00, 0x00},  // free format
        {0xFF, 0xFB, 0xF0, 0x00},  // bit-rate index 15
        {0xFF, 0xFB, 0x9C, 0x00},  // sample-rate index 3
        {0xFF, 0xDB, 0x90, 0x00},  // incomplete sync
    };
    for (const auto& h : rejected) {
        Bytes bytes(4000, 0);
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) put(bytes, at, h);
        const auto rate = mp3Rate(bytes);
        ASSERT_FALSE(rate.ok());
        EXPECT_EQ(rate.message(), kNoMp3);
    }
}

TEST(Mp3Rate, FollowerMustLieWhollyInsideTheFile) {
    Bytes bytes;
    put(bytes, 0, k44);
    put(bytes, kLength44, k44);
    ASSERT_EQ(bytes.size(), kLength44 + 4);
    EXPECT_EQ(*mp3Rate(bytes), 44100);
    bytes.pop_back();
    EXPECT_FALSE(mp3Rate(Bytes(bytes.begin(), bytes.end())).ok());
}

TEST(Mp3Rate, ComparesOnlyTheSampleRateOfTheFollower) {
    Bytes bytes;
    put(bytes, 0, k44);
    put(bytes, kLength44, header(kMpeg1, 3, 0, 1));  // other bit rate and padding, same rate
    EXPECT_EQ(*mp3Rate(bytes), 44100);
}

TEST(Mp3Rate, MovesOnByOneByteWhenTheFollowerDoesNotConfirm) {
    // A 44.1 kHz header whose follower is a 48 kHz header without a follower of its own,
    // and a confirmed 32 kHz pair starting inside the first frame.
    Bytes bytes;
    put(bytes, 0, k44);
    put(bytes, kLength44, k48);
    put(bytes, 5, k32);
    put(bytes, 5 + kLength32, k32);
    EXPECT_EQ(*mp3Rate(bytes), 32000);
}

TEST(Mp3Rate, SkipsTheId3TagAndItsFooter) {
    // At tag end + 10 a 44.1 kHz pair, at tag end a 48 kHz pair: the footer flag decides
    // which one the scan sees first.
    constexpr std::uint32_t kTagSize = 300;
    for (const bool footer : {false, true}) {
        Bytes bytes = id3Tag(kTagSize, footer);
        const std::size_t tagEnd = 10 + kTagSize;
        put(bytes, tagEnd, k48);
        put(bytes, tagEnd + kLength48, k48);
        put(bytes, tagEnd + 10, k44);
        put(bytes, tagEnd + 10 + kLength44, k44);
        EXPECT_EQ(*mp3Rate(bytes), footer ? 44100 : 48000);
    }
    // Frames hidden inside the tag are not looked at.
    Bytes inside = id3Tag(2000, false);
    put(inside, 20, k48);
    put(inside, 20 + kLength48, k48);
    put(inside, 2010, k32);
    put(inside, 2010 + kLength32, k32);
    EXPECT_EQ(*mp3Rate(inside), 32000);
}

TEST(Mp3Rate, ExaminesAtMost1048576CandidateOffsets) {
    struct Case { std::size_t tagSize; std::size_t offsetAfterTag; bool found; };
    const Case cases[] = {
        {0, 1048575, true}, {0, 1048576, false}, {100, 1048575, true}, {100, 1048576, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.tagSize ? id3Tag(static_cast<std::uint32_t>(c.tagSize), false) : Bytes{};
        const std::size_t start = c.tagSize ? 10 + c.tagSize : 0;
        put(bytes, start + c.offsetAfterTag, k44);
        put(bytes, start + c.offsetAfterTag + kLength44, k44);
        EXPECT_EQ(mp3Rate(bytes).ok(), c.found) << c.tagSize << " " << c.offsetAfterTag;
    }
}

// Every result is either a rate the probe can produce or the failure text; running under
// AddressSanitizer with exactly sized buffers, any overread aborts the test.
void expectWellFormed(const Bytes& input) {
    const Bytes bytes(input.begin(), input.end());  // capacity == size, so ASan sees overreads
    const auto rate = mp3Rate(bytes);
    if (rate.ok()) {
        static const std::array<int, 9> kRates = {44100, 48000, 32000, 22050, 24000,
                                                  16000, 11025, 12000, 8000};
        EXPECT_NE(std::find(kRates.begin(), kRates.end(), *rate), kRates.end()) << *rate;
    } else {
        EXPECT_EQ(rate.message(), kNoMp3);
    }
}

TEST(Mp3RateFuzz, TruncatedFilesNeverReadPastTheEnd) {
    Bytes full = id3Tag(20, true);
    for (std::size_t frame = 0; frame < 4; ++frame) put(full, 40 + frame * kLength44, k44);
    for (std::size_t length = 0; length <= full.size(); ++length) {
        expectWellFormed(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    EXPECT_EQ(*mp3Rate(full), 44100);
}

TEST(Mp3RateFuzz, RandomBytesNeverReadPastTheEnd) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 3000);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(length(random));
        // Bias towards sync bytes and plausible header bytes so the follower path runs.
        for (auto& b : bytes) {
            const int pick = byte(random);
            b = pick < 64 ? 0xFF : (pick < 128 ? static_cast<std::uint8_t>(0xE0 | (byte(random) & 0x1F))
                                               : static_cast<std::uint8_t>(byte(random)));
        }
        if (round % 5 == 0 && bytes.size() >= 3) { bytes[0] = 'I'; bytes[1] = 'D'; bytes[2] = '3'; }
        expectWellFormed(bytes);
    }
}

TEST(Mp3RateFuzz, AdversarialInputsNeverReadPastTheEnd) {
    std::vector<Bytes> inputs;
    inputs.push_back({});
    inputs.push_back({'I', 'D', '3'});
    inputs.push_back({'I', 'D', '3', 4, 0, 0x10, 0x7F, 0x7F});  // tag header cut short
    Bytes hugeTag = id3Tag(0x0FFFFFFF, true);                 // claims 256 MiB
    put(hugeTag, 10, k44);
    put(hugeTag, 10 + kLength44, k44);
    inputs.push_back(hugeTag);
    for (std::size_t length = 0; length < 12; ++length) inputs.push_back(Bytes(length, 0xFF));
    inputs.push_back(Bytes(70000, 0xFF));
    for (std::size_t tail = 1; tail <= 4; ++tail) {  // sync bytes at the very end
        Bytes bytes(100, 0);
        put(bytes, 100 - tail, k44);
        bytes.resize(100);
        inputs.push_back(bytes);
    }
    // Valid headers everywhere, each follower one byte past the end or garbage.
    Bytes headers;
    for (std::size_t at = 0; at + 4 <= 1000; at += 4) put(headers, at, k44);
    inputs.push_back(headers);
    Bytes edge;
    put(edge, 0, k44);
    put(edge, kLength44 - 1, {0x00, 0xFF, 0xFB, 0x90});
    edge.resize(kLength44 + 3);
    inputs.push_back(edge);
    for (const Bytes& bytes : inputs) expectWellFormed(bytes);
    EXPECT_FALSE(mp3Rate(hugeTag).ok());
    EXPECT_FALSE(mp3Rate(edge).ok());
}

}  // namespace
}  // namespace korvani
