// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/wav_export_metadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>

namespace korvani {
namespace {

// Checks how tempo, key, length, start, rate and file name turn into an "acid" and a "LIST" chunk,
// down to single bytes. The tests build a record through metadataFor, serialise it with
// metadataChunks, then compare whole byte arrays or read fields back with le32 and infoTexts. The
// last two tests call the chunk framing and the ASCII folding directly. With this length one beat
// is 22050 samples, so the loop holds 32 beats.
constexpr double kEightBars = 705600;  // at 44100 Hz and 120 BPM

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values) out.append(static_cast<char>(v));
    return out;
}

std::uint32_t le32(const QByteArray& data, qsizetype at) {
    std::uint32_t value = 0;
    // The cast matters where char is signed: 0x80 would otherwise widen to 0xFFFFFF80 and
    // overwrite the higher bytes already gathered.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

WavExportMetadata metadataFor(const QString& profile, double bpm, const QString& key, double total,
                              double start = 0, double rate = 44100,
                              const QString& name = QStringLiteral("Song.wav")) {
    const auto metadata = wavExportMetadata(profile, bpm, key, total, start, rate, name);
    EXPECT_TRUE(metadata);
    // EXPECT_TRUE does not stop the test, so a missing record becomes a default one and callers
    // never read an empty optional.
    return metadata.value_or(WavExportMetadata{});
}

// Splits a LIST chunk into its sub-chunks, id -> text without terminator and pad.
std::map<QByteArray, QByteArray> infoTexts(const QByteArray& list) {
    std::map<QByteArray, QByteArray> texts;
    EXPECT_EQ(list.left(4), "LIST");
    EXPECT_EQ(le32(list, 4), static_cast<std::uint32_t>(list.size() - 8));
    EXPECT_EQ(list.mid(8, 4), "INFO");
    qsizetype at = 12;
    while (at + 8 <= list.size()) {
        const std::uint32_t size = le32(list, at + 4);
        const QByteArray body = list.mid(at + 8, size);
        EXPECT_TRUE(body.endsWith('\0'));
        texts[list.mid(at, 4)] = body.chopped(1);
        // The size field counts the terminator but not the pad: "Song" has size 5 and moves the
        // position by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    EXPECT_EQ(at, list.size());
    return texts;
}

TEST(WavExportMetadata, AcidChunkForAnExactLoop) {
    const auto chunks = metadataChunks(
        metadataFor(QStringLiteral("universal"), 120, QStringLiteral("A Minor"), kEightBars));
    ASSERT_EQ(chunks.size(), 2u);
    // Fields are little-endian: 0x45 is the root 69, 0x20 the 32 beats, and the last four bytes
    // are 120.0 as a 32-bit float, 0x42F00000.
    const QByteArray expected = QByteArray("acid") + bytes({24, 0, 0, 0}) +
        bytes({0x16, 0, 0, 0, 0x45, 0, 0x00, 0x80, 0, 0, 0, 0, 0x20, 0, 0, 0, 4, 0, 4, 0,
               0x00, 0x00, 0xF0, 0x42});
    EXPECT_EQ(chunks[0], expected);
    EXPECT_EQ(chunks[1].left(4), "LIST");
}

TEST(WavExportMetadata, AcidFlags) {
    struct Case { const char* key; double total; int flags; int root; std::uint32_t beats; };
    // In these rows 0x04 goes with an exact loop and 0x01 with any other length, while 0x02
    // appears only for a loop whose key was recognised. The root is 60 plus the semitones above C,
    // so F# gives 66; an unrecognised key gives 0. Beats are the length divided by 22050.
    const Case cases[] = {
        {"A Minor", kEightBars, 0x16, 69, 32},
        {"A Minor", kEightBars + 100, 0x11, 69, 32},  // not a perfect loop, root still written
        {"Db Major", kEightBars, 0x14, 0, 32},       // flat names are not recognised
        {"", kEightBars, 0x14, 0, 32},
        {"  F# Major ", kEightBars, 0x16, 66, 32},
        {"C Major", 1000, 0x11, 60, 1},              // 0.045 beats round to 0: one beat
        {"B Minor", 275625, 0x11, 71, 13},  // 12.5 beats round half up
    };
    for (const Case& c : cases) {
        const auto chunks = metadataChunks(
            metadataFor(QStringLiteral("reaper"), 120, QString::fromUtf8(c.key), c.total));
        ASSERT_EQ(chunks.size(), 2u);
        const QByteArray& acid = chunks[0];
        EXPECT_EQ(le32(acid, 8), static_cast<std::uint32_t>(c.flags)) << c.key << " " << c.total;
        EXPECT_EQ(static_cast<std::uint8_t>(acid[12]), c.root) << c.key;
        EXPECT_EQ(le32(acid, 20), c.beats) << c.total;
    }
}

// 127.125 has an exact float form, so the equality check needs no tolerance. The texts round the
// same tempo half up to 127.13, so only the acid chunk keeps the third decimal.
TEST(WavExportMetadata, AcidTempoIsTheSinglePrecisionTempo) {
    const auto metadata = metadataFor(QStringLiteral("cubase"), 127.125, QStringLiteral("A Minor"), kEightBars);
    const QByteArray acid = metadataChunks(metadata)[0];
    float tempo = 0;
    const std::uint32_t bits = le32(acid, 28);
    std::memcpy(&tempo, &bits, 4);
    EXPECT_EQ(tempo, 127.125f);

    const auto texts = infoTexts(metadataChunks(metadata)[1]);
    EXPECT_EQ(texts.at("IKEY"), "A Minor ? 127.13 BPM");
    EXPECT_TRUE(texts.at("ICMT").contains("; BPM=127.13;"));
}

// Three profiles drop the acid chunk and keep only LIST; an empty profile name is treated as
// "universal" and so has both.
TEST(WavExportMetadata, ProfilesDecideTheAcidChunk) {
    struct Case { const char* profile; bool acid; };
    const Case cases[] = {
        {"universal", true}, {"studio-one", true}, {"cubase", true}, {"fl-studio", true},
        {"pro-tools", true}, {"bitwig", true},     {"reaper", true}, {"ableton", false},
        {"logic", false},    {"garageband", false}, {"", true},
    };
    for (const Case& c : cases) {
        const auto metadata =
            metadataFor(QString::fromUtf8(c.profile), 120, QStringLiteral("A Minor"), kEightBars);
        EXPECT_EQ(metadata.includeAcid, c.acid) << c.profile;
        const auto chunks = metadataChunks(metadata);
        ASSERT_EQ(chunks.size(), c.acid ? 2u : 1u) << c.profile;
        EXPECT_EQ(chunks.back().left(4), "LIST");
        EXPECT_EQ(chunks.front().left(4), c.acid ? "acid" : "LIST");
    }
    EXPECT_EQ(metadataFor(QString(), 120, QString(), kEightBars).profile, QStringLiteral("universal"));
}

TEST(WavExportMetadata, InfoSubChunkSizes) {
    const auto chunks = metadataChunks(
        metadataFor(QStringLiteral("universal"), 120, QStringLiteral("A Minor"), kEightBars, 0, 44100,
                    QStringLiteral("Song.mp3")));
    // The list's own size can stay zero because the comparison starts at offset 8. Only a prefix
    // is compared, as ICMT also belongs to the list. The explicit lengths keep the zero bytes,
    // where a plain literal would end.
    const QByteArray expected =
        QByteArray("LIST") + bytes({0, 0, 0, 0}) + "INFO" +
        "ISFT" + bytes({8, 0, 0, 0}) + QByteArray("Korvani\0", 8) +
        "INAM" + bytes({5, 0, 0, 0}) + QByteArray("Song\0\0", 6) +
        "IKEY" + bytes({18, 0, 0, 0}) + QByteArray("A Minor ? 120 BPM\0", 18);
    const QByteArray& list = chunks[1];
    ASSERT_GT(list.size(), expected.size());
    EXPECT_EQ(list.mid(8, expected.size() - 8), expected.mid(8));
    // Each total is 8 header bytes plus the padded body: "Song" takes 5 with its terminator and 1
    // pad, the key text 17 characters and a terminator, its dot having become a single "?".
    EXPECT_EQ(infoSubChunk("ISFT", QStringLiteral("Korvani")).size(), 16);
    EXPECT_EQ(infoSubChunk("INAM", QStringLiteral("Song")).size(), 14);
    EXPECT_EQ(infoSubChunk("IKEY", QStringLiteral("A Minor · 120 BPM")).size(), 26);
    EXPECT_EQ(list.size() % 2, 0);
}

TEST(WavExportMetadata, InfoTexts) {
    // One beat is 48000 * 60 / 127.5, about 22588.2 samples, so the span from 1234 to 2000000
    // holds about 88.49 beats and LOOP is "no".
    const auto metadata = metadataFor(QStringLiteral("fl-studio"), 127.5, QStringLiteral("F# Minor"),
                                      2000000, 1234, 48000, QString::fromUtf8("Müller – Intro.flac"));
    const auto texts = infoTexts(metadataChunks(metadata).back());
    EXPECT_EQ(texts.at("ISFT"), "Korvani");
    EXPECT_EQ(texts.at("INAM"), "Mu?ller ? Intro");
    EXPECT_EQ(texts.at("IKEY"), "F# Minor ? 127.5 BPM");
    EXPECT_EQ(texts.at("ICMT"), "DAW=fl-studio; BPM=127.5; KEY=F# Minor; SAMPLE_RATE=48000; SAMPLE_0=1234; LOOP=no");

    // Without a key, IKEY holds the tempo alone and ICMT says "unknown". A name that is empty or
    // only an extension becomes "Track". LOOP does not depend on the profile having an acid chunk.
    const auto loop = metadataFor(QStringLiteral("logic"), 120, QString(), kEightBars, 0, 44100, QString());
    const auto loopTexts = infoTexts(metadataChunks(loop).back());
    EXPECT_EQ(loopTexts.at("INAM"), "Track");
    EXPECT_EQ(loopTexts.at("IKEY"), "120 BPM");
    EXPECT_EQ(loopTexts.at("ICMT"), "DAW=logic; BPM=120; KEY=unknown; SAMPLE_RATE=44100; SAMPLE_0=0; LOOP=yes");
    EXPECT_EQ(infoTexts(metadataChunks(metadataFor(QString(), 90, QString(), 1000, 0, 44100,
                                                   QStringLiteral(".wav"))).back()).at("INAM"),
              "Track");
}

TEST(WavExportMetadata, NoneForInvalidInput) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case { double bpm; double total; double start; double rate; };
    // Each row spoils one input of an otherwise valid call: a tempo of zero or below, a rate of
    // zero, a fractional length or start, or NaN in any of the four.
    const Case cases[] = {
        {0, kEightBars, 0, 44100},   {-1, kEightBars, 0, 44100},  {kNaN, kEightBars, 0, 44100},
        {120, 1.5, 0, 44100},        {120, kNaN, 0, 44100},       {120, kEightBars, 0.5, 44100},
        {120, kEightBars, kNaN, 44100}, {120, kEightBars, 0, 0},  {120, kEightBars, 0, kNaN},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(wavExportMetadata(QStringLiteral("universal"), c.bpm, QStringLiteral("A Minor"),
                                       c.total, c.start, c.rate, QStringLiteral("a.wav")));
    }
    EXPECT_TRUE(metadataChunks(std::nullopt).empty());

    // No musical length (start at the end) still makes a record: one beat, no loop.
    const auto atEnd = metadataFor(QStringLiteral("universal"), 120, QStringLiteral("A Minor"), 1000, 1000);
    EXPECT_EQ(atEnd.beats, 1);
    EXPECT_FALSE(atEnd.exactLoop);
}

// The size field holds the unpadded length, so "xyz" stores 3 although 4 bytes follow; even and
// empty bodies get no pad.
TEST(RiffChunk, PadsOddBodies) {
    EXPECT_EQ(chunk("abcd", "xyz"), QByteArray("abcd") + bytes({3, 0, 0, 0}) + QByteArray("xyz\0", 4));
    EXPECT_EQ(chunk("abcd", "xy"), QByteArray("abcd") + bytes({2, 0, 0, 0}) + "xy");
    EXPECT_EQ(chunk("abcd", ""), QByteArray("abcd") + bytes({0, 0, 0, 0}));
}

// Compatibility decomposition comes first, so the ligature and the superscript yield plain
// characters. Each UTF-16 unit still outside the range from space to "~" then becomes one "?",
// which is why an accented letter leaves its base letter and a "?".
TEST(AsciiFolding, DecomposesThenReplacesEverythingOutsidePrintableAscii) {
    struct Case { const char* text; QByteArray folded; };
    const Case cases[] = {
        {"Müller – Intro", "Mu?ller ? Intro"},
        {"é", "e?"},
        {"\xEF\xAC\x81", "fi"},             // ligature fi
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "AB"}, // full-width letters
        {"\xE2\x80\xA6", "..."},            // ellipsis
        {"x\xC2\xB2", "x2"},                // superscript two
        {"ß·λ中", "????"},
        {"\xF0\x9F\x98\x80", "??"},          // outside the BMP: two units
        {"a\tb\nc~ ", "a?b?c~ "},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii(QString::fromUtf8(c.text)), c.folded) << c.text;
}

}  // namespace
}  // namespace korvani
