// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "event_loop.h"
#include "export_checks.h"
#include "jobs/export/export_body.h"
#include "jobs/export/export_job.h"
#include "core/audio/export_name.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvani {
namespace {

using namespace exportchecks;

using testing::ensureApplication;
using testing::waitUntil;

// A sine per channel (the second a fifth higher) with `peak` amplitude.
SharedAudio sine(int rate, int channels, std::int64_t frames, double peak) {
    // Every channel gets the same length and starts at phase zero, so the result depends on the
    // arguments alone and tests can work out the expected samples from it.
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = rate;
    for (int c = 0; c < channels; ++c) {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (std::int64_t i = 0; i < frames; ++i)
            samples[static_cast<std::size_t>(i)] =
                static_cast<float>(peak * std::sin(2 * std::numbers::pi * (440.0 + 220.0 * c) * i / rate));
        audio->channels.push_back(std::move(samples));
    }
    return audio;
}

ExportItem item(const QString& name, const QString& sourceName, SharedAudio audio, std::int64_t start,
                double bpm = 120, const QString& key = "A Minor") {
    // Braced initialisers run from left to right, so the sample rate is read before the last one
    // moves the audio out. With the move placed earlier, audio would be null when it is
    // dereferenced.
    return ExportItem{name, sourceName, bpm, key, audio->sampleRate, start, std::move(audio)};
}

// Takes the archive the whole way round: runExport builds it in memory, unzip tests it, inspectZip
// lists and unpacks it, and each unpacked WAV is then checked chunk by chunk and sample by sample.
TEST(ExportBody, SessionArchiveHoldsEveryTrackAsAWavThatFfmpegDecodes) {
    const SharedAudio stereo = sine(44100, 2, 22050, 0.5);
    const SharedAudio mono = sine(48000, 1, 9600, 0.7);
    ExportRequest request;
    request.zip = true;
    request.items = {
        // Same file name from two folders.
        item("Loop_A-Minor_120BPM.wav", "Loop.mp3", stereo, 1000),
        item("Loop_A-Minor_120BPM.wav", "Loop.mp3", mono, 0),
        item("Loop_A-Minor_120BPM.wav", "Loop.flac", stereo, 22049),  // one frame left
        item(QString::fromUtf8("Straße_C-Major_98.5BPM.wav"), QString::fromUtf8("Straße.wav"), mono, 4800, 98.5,
             "C Major"),
    };
    const ExportReply reply = runExport(request, QDateTime::currentDateTime());
    ASSERT_TRUE(reply.ok()) << reply.message().toStdString();

    const QString dir = scratch("session-archive");
    ASSERT_TRUE(writeFile(dir + "/KVN-Session.zip", *reply));
    EXPECT_EQ(unzipTest(dir + "/KVN-Session.zip"), 0);
    const auto report = inspectZip(dir + "/KVN-Session.zip", dir + "/out");
    ASSERT_TRUE(report.has_value());
    const QJsonArray entries = (*report)["entries"].toArray();
    const QStringList titles = {"Loop", "Loop", "Loop", "Stra?e"};  // INFO texts are folded to ASCII
    // Equal names are numbered in item order: the first keeps its name, the next ones get _2 and
    // _3 before the extension. The source extension plays no part, as Loop.flac collides with
    // Loop.mp3 here.
    const QStringList expectedNames = {"Loop_A-Minor_120BPM.wav", "Loop_A-Minor_120BPM_2.wav",
                                       "Loop_A-Minor_120BPM_3.wav", QString::fromUtf8("Straße_C-Major_98.5BPM.wav")};
    ASSERT_EQ(entries.size(), expectedNames.size());
    for (qsizetype i = 0; i < expectedNames.size(); ++i) {
        SCOPED_TRACE(expectedNames[i].toStdString());
        const QJsonObject entry = entries[i].toObject();
        EXPECT_EQ(entry["name"].toString(), expectedNames[i]);
        // Method 0 means the entry is stored without compression. Flag 0x0800 marks a UTF-8 name,
        // expected only for the fourth entry, whose name is not pure ASCII.
        EXPECT_EQ(entry["method"].toInt(), 0);
        EXPECT_EQ(entry["flags"].toInt(), i == 3 ? 0x0800 : 0);

        const ExportItem& source = request.items[static_cast<std::size_t>(i)];
        const QString path = dir + "/out/" + expectedNames[i];
        const auto chunks = riffChunks(readFile(path));
        ASSERT_TRUE(chunks.has_value());
        EXPECT_EQ(chunkIds(*chunks), "fmt |acid|LIST|data");
        const QJsonObject info = infoTexts(*findChunk(*chunks, "LIST"));
        // The title comes from the source name without its extension, so the three loops share one
        // title although their file names were made distinct.
        EXPECT_EQ(info["INAM"].toString(), titles[i]);
        EXPECT_TRUE(info["ICMT"].toString().startsWith("DAW=universal; BPM=" + QString::number(source.bpm)));
        EXPECT_EQ(acidFields(*findChunk(*chunks, "acid")).tempo, static_cast<float>(source.bpm));

        const auto decoded = decodeWithFfmpeg(path);
        ASSERT_TRUE(decoded.has_value());
        // The comparison is exact, with a gain of 1.0 because no headroom was requested. The third
        // item starts at frame 22049 of 22050 and must still come out as one frame.
        EXPECT_EQ(*decoded, expectedPcm24(*source.audio, source.start, 1.0));
    }
}

TEST(ExportBody, NamesThatDifferOnlyInCaseOrLengthUnpackToSeparateFiles) {
    // This letter takes two bytes in UTF-8 and the emoji four, so 120 and 60 of them both make 240
    // bytes. The key, tempo and extension add 19 more, which would pass the 255 checked below. The
    // last source equals the fourth once case is ignored.
    const QString ae = QString::fromUtf8("\xC3\xA4");
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList sources = {"Loop.wav", "loop.wav", "LOOP.flac", ae.repeated(120) + ".wav",
                                 grin.repeated(60) + ".m4a", ae.repeated(120).toUpper() + ".wav"};
    ExportRequest request;
    request.zip = true;
    // Each track is 10 frames longer than the one before, so tracks swapped in the archive would
    // show up when the contents are compared.
    for (qsizetype i = 0; i < sources.size(); ++i)
        request.items.push_back(item(exportName(sources[i], "A Minor", 120), sources[i],
                                     sine(44100, 1, 4410 + 10 * i, 0.5), 0));
    const ExportReply reply = runExport(request, QDateTime::currentDateTime());
    ASSERT_TRUE(reply.ok()) << reply.message().toStdString();

    const QString dir = scratch("case-folded-archive");
    ASSERT_TRUE(writeFile(dir + "/KVN-Session.zip", *reply));
    EXPECT_EQ(unzipTest(dir + "/KVN-Session.zip"), 0);
    const auto report = inspectZip(dir + "/KVN-Session.zip", dir + "/out");
    ASSERT_TRUE(report.has_value());
    const QJsonArray entries = (*report)["entries"].toArray();
    ASSERT_EQ(entries.size(), sources.size());
    EXPECT_EQ(entries[0].toObject()["name"].toString(), "Loop_A-Minor_120BPM.wav");  // the first as it was
    QSet<QString> folded;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString name = entries[i].toObject()["name"].toString();
        SCOPED_TRACE(name.toStdString());
        // Many file systems limit a name to 255 bytes, not characters, so the UTF-8 form is
        // measured.
        EXPECT_LE(name.toUtf8().size(), 255);
        // Composing and case folding mimic a file system that ignores both differences. Names that
        // would overwrite each other there fall together in the set, and its size then no longer
        // matches the number of sources.
        folded.insert(name.normalized(QString::NormalizationForm_C).toCaseFolded());
        // Every track arrives whole under its own name.
        ExportRequest single{false, {request.items[static_cast<std::size_t>(i)]}, {}, 0};
        // A single export returns the bare WAV, so it can be compared byte for byte. It gets the
        // name before any renaming and a null date, which means that neither may leave a trace in
        // the WAV.
        EXPECT_EQ(readFile(dir + "/out/" + name), runExport(single, QDateTime()).value());
    }
    EXPECT_EQ(folded.size(), sources.size());
}

TEST(ExportBody, HeadroomWithAbletonLowersOnlyLoudFilesAndWritesNoAcid) {
    const SharedAudio loud = sine(44100, 2, 8820, 0.9);
    const SharedAudio quiet = sine(44100, 1, 8820, 0.3);  // below -8 dBFS (0.398)
    // A loud click before Sample 0 is not exported and must not lower the level.
    auto clicked = std::make_shared<DecodedAudio>(*quiet);
    // The click sits at frame 10 and the export starts at frame 100. It is set on a copy, so the
    // quiet item keeps its own level.
    clicked->channels[0][10] = 1.0f;
    ExportRequest request;
    request.zip = true;
    request.profile = "ableton";
    request.headroomDb = -8;
    request.items = {item("loud.wav", "loud.wav", loud, 0), item("quiet.wav", "quiet.wav", quiet, 0),
                     item("clicked.wav", "clicked.wav", clicked, 100)};
    const ExportReply reply = runExport(request, QDateTime::currentDateTime());
    ASSERT_TRUE(reply.ok());
    const QString dir = scratch("headroom");
    ASSERT_TRUE(writeFile(dir + "/a.zip", *reply));
    ASSERT_TRUE(inspectZip(dir + "/a.zip", dir + "/out").has_value());

    // The loud file's peak lands on -8 dBFS; the quiet ones are written unchanged.
    float loudPeak = 0;
    // The peak is measured rather than taken as 0.9, since the sampled sine need not hit its crest
    // exactly and the gain has to match to the last bit of the PCM.
    for (const auto& channel : loud->channels)
        for (float s : channel) loudPeak = std::max(loudPeak, std::fabs(s));
    // -8 dB is a factor of 0.398, so a peak of about 0.9 gives a gain of about 0.442.
    const double gain = std::pow(10.0, -8.0 / 20) / loudPeak;
    const struct {
        const char* name;
        SharedAudio audio;
        std::int64_t start;
        double gain;
    } expected[] = {{"loud.wav", loud, 0, gain}, {"quiet.wav", quiet, 0, 1.0}, {"clicked.wav", clicked, 100, 1.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const QString path = dir + "/out/" + e.name;
        const auto chunks = riffChunks(readFile(path));
        ASSERT_TRUE(chunks.has_value());
        EXPECT_EQ(chunkIds(*chunks), "fmt |LIST|data");
        EXPECT_TRUE(infoTexts(*findChunk(*chunks, "LIST"))["ICMT"].toString().startsWith("DAW=ableton;"));
        // decodeWithFfmpeg returns an optional, and an empty one is unequal to any samples, so a
        // failed decode fails here too.
        EXPECT_EQ(decodeWithFfmpeg(path), expectedPcm24(*e.audio, e.start, e.gain));
    }
}

TEST(ExportBody, RequestRulesForHeadroomProfileAndSingleExport) {
    // Only -6 and -8 pass through; any other request, including -7 and +6, becomes 0. NaN compares
    // unequal to both values and therefore also ends at 0.
    for (const double requested : {0.0, -6.0, -8.0, -7.0, 6.0, std::nan("")})
        EXPECT_EQ(exportHeadroom(requested), requested == -6.0 || requested == -8.0 ? requested : 0.0) << requested;

    // Single export: the WAV itself. No profile means universal, which writes "acid".
    const SharedAudio audio = sine(22050, 1, 2205, 0.5);
    ExportRequest request;
    request.items = {item("one.wav", "", audio, 5)};
    const ExportReply reply = runExport(request, QDateTime::currentDateTime());
    ASSERT_TRUE(reply.ok());
    const auto chunks = riffChunks(*reply);
    ASSERT_TRUE(chunks.has_value());
    EXPECT_EQ(chunkIds(*chunks), "fmt |acid|LIST|data");
    const QJsonObject info = infoTexts(*findChunk(*chunks, "LIST"));
    EXPECT_TRUE(info["ICMT"].toString().startsWith("DAW=universal;"));
    EXPECT_EQ(info["INAM"].toString(), "one");  // the export name stands in for a missing source name
}

TEST(ExportBody, OneTrackThatCannotBeEncodedFailsTheWholeArchive) {
    const SharedAudio audio = sine(44100, 1, 100, 0.5);
    ExportRequest request;
    request.zip = true;
    // A start of 100 in 100 frames leaves nothing to write; 99 would be the last start with a
    // frame left. The good track ahead of it does not rescue the archive.
    request.items = {item("good.wav", "good.wav", audio, 0), item("bad.wav", "bad.wav", audio, 100)};
    const ExportReply reply = runExport(request, QDateTime::currentDateTime());
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.message(), QString::fromUtf8("Ungültiger Schnittpunkt."));

    // An empty item list is an error as well, not an empty archive.
    request.items = {};
    EXPECT_FALSE(runExport(request, QDateTime::currentDateTime()).ok());
}

TEST(ExportJob, RepliesOnceFromTheEventLoopWhileTheSessionLetsGoOfTheAudio) {
    ensureApplication();
    SharedAudio audio = sine(44100, 2, 44100, 0.5);
    ExportRequest request;
    request.zip = true;
    request.items = {item("a.wav", "a.wav", audio, 0)};
    // Worked out before start() because the request is moved into the job there.
    const QByteArray expectedWav = runExport({false, request.items, {}, 0}, QDateTime()).value();

    // Both variables are declared before the job and so outlive it, which the callback needs as it
    // refers to them.
    int replies = 0;
    std::optional<ExportReply> reply;
    ExportJob job([&](ExportReply r) {
        ++replies;
        reply = std::move(r);
    });
    job.start(std::move(request));
    // Drops the test's own reference. The samples live on through the item in the request, so the
    // job must hold that request until it has finished reading.
    audio.reset();  // the track is removed meanwhile: the job keeps what it reads
    EXPECT_EQ(replies, 0);
    ASSERT_TRUE(waitUntil([&] { return replies > 0; }));
    // One more round of the event loop gives a second reply the chance to arrive before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(replies, 1);
    ASSERT_TRUE(reply->ok());

    const QString dir = scratch("job-reply");
    ASSERT_TRUE(writeFile(dir + "/a.zip", reply->value()));
    ASSERT_TRUE(inspectZip(dir + "/a.zip", dir + "/out").has_value());
    // The archived WAV must equal the single export made up front, which shows that the job read
    // the samples unharmed after the reset.
    EXPECT_EQ(readFile(dir + "/out/a.wav"), expectedWav);
}

TEST(ExportJob, AJobThatCannotStartOrDiesRepliesWithTheFailure) {
    ensureApplication();
    ExportRequest request;
    request.items = {item("a.wav", "a.wav", sine(44100, 1, 10, 0.5), 0)};

    struct Case {
        const char* what;
        ExportJobOptions options;
        QString message;
    };
    // Each case replaces one of the two hooks and leaves the other empty. In the first the launch
    // fails, so the body never runs; in the second the job starts and its body throws, and the
    // exception must come back as a reply. The expected text is what() as libstdc++ and libc++
    // word it, so another standard library may need a different string.
    const Case cases[] = {
        {"no thread",
         {{}, [](JobWork) -> Result<JobHandle> { return Error{"Resource temporarily unavailable"}; }},
         "Resource temporarily unavailable"},
        {"out of memory",
         {[](const ExportRequest&, const QDateTime&) -> ExportReply { throw std::bad_alloc(); }, {}},
         "std::bad_alloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ExportReply> reply;
        ExportJob job([&](ExportReply r) { reply = std::move(r); }, c.options);
        // The request is passed as a copy because both cases use it.
        job.start(request);
        EXPECT_FALSE(reply.has_value());  // never before start() returns
        ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
        ASSERT_FALSE(reply->ok());
        EXPECT_EQ(reply->message(), c.message);
    }
}

}  // namespace
}  // namespace korvani
