// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/list_panel.h"
#include "session/session_texts.h"
#include "fixtures.h"
#include "session_harness.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace korvani {
namespace {

using fixtures::tone;
using testing::SessionFixture;

// Writes short audio files in many formats, some damaged or over a limit, and passes them through
// a session to see where the track lands. A table row supplies a builder for the file and the
// expected outcome; the parameterised tests build it, add it to a fresh SessionFixture, wait for
// settle() and compare. Accepted files must reach Analyzing with their buffer handed to the stage,
// refused ones must reach Error with a text and a notice. The remaining tests cover a missing file
// and pin the duration and memory limits at their exact edges.
QString opusWith44kHeader() {
    const QString wav = tone("q-opus-src.wav", 3.0, 44100, 2);
    return fixtures::cached("q-44k.opus", [&](const QString& out) { return fixtures::run("opusenc", {"--quiet", wav, out}); });
}

// The same Opus stream under another audio extension.
QString copyAs(const QString& path, const QString& name) {
    // The bytes stay as they are and the extension alone differs, which also serves the MP3 case
    // with an upper-case name. QFile::copy does not overwrite, so it needs `out` to be absent.
    return fixtures::cached(name, [&](const QString& out) { return QFile::copy(path, out); });
}

// `make` is a plain function pointer, so the table can be built during static initialisation
// without running an encoder; the file is produced when the test body calls it. Its lambdas
// therefore cannot capture anything.
struct ImportCase {
    const char* label;
    QString (*make)();
    // Rate of the decoded buffer, not of the encoder's source: the Opus rows start from a 44100 Hz
    // WAV and expect 48000.
    int rate;
    int channels;
    const char* meta;  // heading meta line
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.label; }

// Labels become part of the test names, so they must be unique and use letters, digits and
// underscores alone. The meta line shows the rate in kHz to one decimal, 22050 giving 22.1, and
// ends in the file's extension in capitals rather than its codec: the Opus stream named .ogg reads
// OGG.
const ImportCase kImports[] = {
    {"mp3_mpeg1_id3", [] { return tone("q-id3.mp3", 3.0, 44100, 2, {"-c:a", "libmp3lame"}); }, 44100, 2,
     "0:03 · 44.1 kHz · Stereo · MP3"},
    {"mp3_mpeg2_no_id3", [] { return tone("q-m2.mp3", 3.0, 22050, 1, {"-c:a", "libmp3lame", "-id3v2_version", "0"}); },
     22050, 1, "0:03 · 22.1 kHz · Mono · MP3"},
    {"mp3_upper_case", [] { return copyAs(tone("q-id3.mp3", 3.0, 44100, 2, {"-c:a", "libmp3lame"}), "q-upper.MP3"); },
     44100, 2, "0:03 · 44.1 kHz · Stereo · MP3"},
    {"wav_8k_mono", [] { return tone("q-8k.wav", 3.0, 8000, 1); }, 8000, 1, "0:03 · 8.0 kHz · Mono · WAV"},
    {"wave_96k_stereo", [] { return tone("q-96k.wave", 3.0, 96000, 2, {"-f", "wav"}); }, 96000, 2,
     "0:03 · 96.0 kHz · Stereo · WAVE"},
    {"flac", [] { return tone("q.flac", 3.0, 48000, 2); }, 48000, 2, "0:03 · 48.0 kHz · Stereo · FLAC"},
    {"vorbis", [] { return tone("q.ogg", 3.0, 44100, 2, {"-c:a", "libvorbis"}); }, 44100, 2,
     "0:03 · 44.1 kHz · Stereo · OGG"},
    {"opus_44k_header", opusWith44kHeader, 48000, 2, "0:03 · 48.0 kHz · Stereo · OPUS"},
    {"opus_named_ogg", [] { return copyAs(opusWith44kHeader(), "q-opus.ogg"); }, 48000, 2, "0:03 · 48.0 kHz · Stereo · OGG"},
    {"m4a", [] { return tone("q.m4a", 3.0, 44100, 2, {"-c:a", "aac"}); }, 44100, 2, "0:03 · 44.1 kHz · Stereo · M4A"},
    {"raw_aac", [] { return tone("q.aac", 3.0, 32000, 1, {"-c:a", "aac"}); }, 32000, 1, "0:03 · 32.0 kHz · Mono · AAC"},
};

class ImportFormats : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportFormats, DecodesAndHandsOffToAnalysis) {
    const ImportCase& c = GetParam();
    const QString path = c.make();
    ASSERT_FALSE(path.isEmpty());
    SessionFixture f;
    f.add({path});
    ASSERT_TRUE(f.settle());
    const Track& track = f.at(0);
    // Analyzing is the expected resting state here, as the request is still in the stage's pending
    // list after settle().
    ASSERT_EQ(track.status, TrackStatus::Analyzing) << qPrintable(track.message);
    EXPECT_EQ(track.message, texts::preparingAnalysis());
    ASSERT_TRUE(track.hasAudio());
    EXPECT_EQ(track.buffer->sampleRate, c.rate);
    EXPECT_EQ(track.buffer->channelCount(), c.channels);
    EXPECT_FALSE(track.silent);
    // A tenth of a second: 4410 frames at 44100 Hz, 3200 at 32000 Hz.
    EXPECT_LT(track.start, c.rate / 10);  // the tone starts at once (raw AAC after its priming)
    EXPECT_EQ(trackHeading(track).meta, QString::fromUtf8(c.meta));
    EXPECT_EQ(f.session->selectedId(), track.id);  // automatic selection
    ASSERT_EQ(f.stage->pending.size(), 1u);
    EXPECT_EQ(f.stage->pending.front().request.trackId, track.id);
    EXPECT_EQ(f.stage->pending.front().request.audio, track.buffer);
    EXPECT_TRUE(f.notices.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportFormats, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return std::string(info.param.label); });

// `bytes` is called inside the builder passed to cached(), so its content is not produced before
// that builder runs.
QString writeFixture(const QString& name, const std::function<std::vector<std::uint8_t>()>& bytes) {
    return fixtures::cached(name, [&](const QString& out) { return fixtures::writeBytes(out, bytes()); });
}

// Keeps the leading part of a file and drops the tail, rounding down: 1001 bytes at 0.5 leave 500.
// `keep` must not exceed 1, or resize() would append zeros instead of cutting. The source file
// itself is not touched, as the shortening happens on the bytes in memory.
std::vector<std::uint8_t> cut(const QString& path, double keep) {
    auto bytes = fixtures::readBytes(path);
    bytes.resize(static_cast<std::size_t>(bytes.size() * keep));
    return bytes;
}

// The expected text is a function too, so it is fetched when the test runs. The same text is
// checked twice, as the track's message and inside the notice.
struct RefusalCase {
    const char* label;
    QString (*make)();
    QString (*message)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

// The truncation rows differ in outcome by container: a cut M4A is not recognised, while the other
// cut formats are recognised and then fail to decode. In the last two rows 1200.000125 s at 8000
// Hz makes 9600001 frames, one more than ExactlyTwentyMinutesPass accepts.
const RefusalCase kRefusals[] = {
    {"three_channels", [] { return tone("r-3ch.wav", 1.0, 44100, 3); }, texts::tooManyChannels},
    {"rate_7k", [] { return tone("r-7k.wav", 1.0, 7000, 1); }, texts::rateNotSupported},
    {"opus_header_rate_0",
     [] {
         // Patches bytes in memory, leaving the cached Opus file intact for the import cases that
         // share it.
         return writeFixture("r-0hz.opus", [] {
             auto bytes = fixtures::readBytes(opusWith44kHeader());
             fixtures::patchOpusInputRate(bytes, 0);
             return bytes;
         });
     },
     texts::formatNotRecognised},
    {"zero_bytes_wav", [] { return writeFixture("r-empty.wav", [] { return std::vector<std::uint8_t>{}; }); },
     texts::formatNotRecognised},
    {"zero_bytes_mp3", [] { return writeFixture("r-empty.mp3", [] { return std::vector<std::uint8_t>{}; }); },
     [] { return QString::fromUtf8("Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen."); }},
    {"random_flac",
     [] {
         return writeFixture("r-random.flac", [] {
             // The fixed seed matters: std::mt19937 yields the same sequence on every platform, so
             // the file is reproducible. The cast keeps the low byte of each number.
             std::mt19937 random(3);
             std::vector<std::uint8_t> bytes(100000);
             for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
             return bytes;
         });
     },
     texts::formatNotRecognised},
    {"mp3_sync_words_only",
     [] {
         return writeFixture("r-sync.mp3", [] {
             std::vector<std::uint8_t> bytes;
             // Each turn adds 4 + 413 = 417 bytes, so the file holds 400 evenly spaced headers in
             // 166800 bytes with nothing but filler between them.
             for (int i = 0; i < 400; ++i) {
                 bytes.insert(bytes.end(), {0xFF, 0xFB, 0x90, 0x00});
                 bytes.resize(bytes.size() + 413, 0xFF);
             }
             return bytes;
         });
     },
     texts::cannotDecode},
    {"wav_claiming_4gb",
     [] {
         // In a WAV the four bytes after the data tag are the chunk's size, lowest byte first.
         // Setting them to F0 FF FF FF claims 4294967280 bytes, although the file holds one second
         // of sound.
         return writeFixture("r-4gb.wav", [] {
             auto bytes = fixtures::readBytes(tone("r-src.wav", 1.0, 44100, 2));
             const auto data = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
             std::fill_n(data + 4, 4, 0xFF);
             data[4] = 0xF0;
             return bytes;
         });
     },
     texts::cannotDecode},
    {"truncated_wav", [] { return writeFixture("r-cut.wav", [] { return cut(tone("r-src.wav", 1.0, 44100, 2), 0.5); }); },
     texts::cannotDecode},
    {"truncated_flac", [] { return writeFixture("r-cut.flac", [] { return cut(tone("r-src.flac", 2.0, 44100, 2), 0.5); }); },
     texts::cannotDecode},
    {"truncated_mp3",
     [] { return writeFixture("r-cut.mp3", [] { return cut(tone("r-src.mp3", 2.0, 44100, 2, {"-c:a", "libmp3lame"}), 0.5); }); },
     texts::cannotDecode},
    {"truncated_m4a",
     [] { return writeFixture("r-cut.m4a", [] { return cut(tone("r-src.m4a", 2.0, 44100, 2, {"-c:a", "aac"}), 0.5); }); },
     texts::formatNotRecognised},  // its index sits at the end and is gone
    {"truncated_ogg",
     [] { return writeFixture("r-cut.ogg", [] { return cut(tone("r-src.ogg", 4.0, 44100, 2, {"-c:a", "libvorbis"}), 0.95); }); },
     texts::cannotDecode},
    {"truncated_aac",
     [] { return writeFixture("r-cut.aac", [] { return cut(tone("r-src.aac", 2.0, 44100, 2, {"-c:a", "aac"}), 0.5); }); },
     texts::cannotDecode},
    {"exactly_1200s_plus_one_frame_wav", [] { return tone("r-long.wav", 1200.000125, 8000, 1); }, texts::tooLong},
    {"exactly_1200s_plus_one_frame_mp3",
     [] { return tone("r-long.mp3", 1200.000125, 8000, 1, {"-c:a", "libmp3lame"}); }, texts::tooLong},
};

class ImportRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ImportRefusals, EndInErrorWithTheirText) {
    const RefusalCase& c = GetParam();
    const QString path = c.make();
    ASSERT_FALSE(path.isEmpty());
    SessionFixture f;
    f.add({path});
    ASSERT_TRUE(f.settle());
    const Track& track = f.at(0);
    EXPECT_EQ(track.status, TrackStatus::Error);
    EXPECT_EQ(track.message, c.message());
    EXPECT_FALSE(track.hasAudio());
    // A refused track must not have started an analysis, not even one that was later dropped.
    EXPECT_TRUE(f.stage->started.isEmpty());
    EXPECT_EQ(f.notices, QStringList{track.file.name + ": " + c.message()});
    EXPECT_TRUE(listPanel(*f.session).rows.at(0).removable);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ImportRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// 1200.0 s passes on both roads: the probe's reported duration (WAV) and the decoded
// frame count (MP3, which the container probe never sees).
TEST(ImportLimits, ExactlyTwentyMinutesPass) {
    // 1200 s at 8000 Hz is 9600000 frames. As mono floats that is 38400000 bytes, far below the
    // session's memory limit, so duration is what decides. A new fixture for each path keeps the
    // two tracks from adding up.
    for (const QString& path : {tone("ok-long.wav", 1200.0, 8000, 1), tone("ok-long.mp3", 1200.0, 8000, 1, {"-c:a", "libmp3lame"})}) {
        SessionFixture f;
        f.add({path});
        ASSERT_TRUE(f.settle());
        ASSERT_EQ(f.at(0).status, TrackStatus::Analyzing) << qPrintable(path) << ": " << qPrintable(f.at(0).message);
        EXPECT_EQ(f.at(0).buffer->frames(), 9600000);
    }
}

// The first argument is what the session already holds, the second what the new track needs. Their
// sum may reach 419430400 bytes (400 MiB) but not pass it: five four-minute tracks need 423360000
// and fail.
TEST(ImportLimits, SessionMemoryRule) {
    const std::uint64_t fourMinutes = std::uint64_t{240} * 44100 * 2 * 4;  // 84672000 bytes
    EXPECT_TRUE(checkSessionMemory(3 * fourMinutes, fourMinutes).ok());      // 338688000 fits
    const Status fifth = checkSessionMemory(4 * fourMinutes, fourMinutes);
    ASSERT_FALSE(fifth.ok());
    EXPECT_EQ(fifth.message(), QString::fromUtf8("Session-Speicher voll. Exportiere und entferne zuerst andere Tracks."));
    EXPECT_FALSE(checkSessionMemory(0, std::uint64_t{1200} * 44100 * 2 * 4).ok());  // 423360000 alone
    // Both sides of the edge: 4 more bytes land exactly on the limit and pass, 8 end 4 bytes above
    // it and fail.
    EXPECT_TRUE(checkSessionMemory(419430400 - 4, 4).ok());
    EXPECT_FALSE(checkSessionMemory(419430400 - 4, 8).ok());
}

// The name and the stated size of 100 bytes satisfy the checks made on adding, so the failure
// comes when the file is read. The wording depends on the system, hence the test asks merely for a
// non-empty message.
TEST(ImportQueue, UnreadableFileFailsWithThePlatformText) {
    SessionFixture f;
    f.session->addFiles({SourceFile{"gone.wav", fixtures::scratchDir() + "/does-not-exist.wav", 100}});
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(0).status, TrackStatus::Error);
    EXPECT_FALSE(f.at(0).message.isEmpty());
}

}  // namespace
}  // namespace korvani
