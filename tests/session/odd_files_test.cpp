// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/import_steps.h"
#include "session/session_texts.h"
#include "session/source_file.h"
#include "fixtures.h"
#include "session_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace korvani {
namespace {

using fixtures::tone;
using testing::SessionFixture;

TEST(SourcePaths, BytesThatAreNotUtf8SurviveTheTextAndShowAsReplacement) {
    struct Case {
        QByteArray native;
        const char* shown;  // UTF-8
    };
    const Case cases[] = {
        {"/music/plain.wav", "/music/plain.wav"},
        {"/music/Stra\xC3\x9F" "e.wav", "/music/Stra\xC3\x9F" "e.wav"},
        {"/music/\xF0\x9F\x98\x80.wav", "/music/\xF0\x9F\x98\x80.wav"},
        {"/music/caf\xE9.wav", "/music/caf\xEF\xBF\xBD.wav"},          // Latin-1 é
        {"/music/\xFF\xFE.wav", "/music/\xEF\xBF\xBD\xEF\xBF\xBD.wav"},
        {"/m/\xC3(.wav", "/m/\xEF\xBF\xBD(.wav"},                        // a lead byte without its follower
        {"/m/\xC0\xAF.wav", "/m/\xEF\xBF\xBD\xEF\xBF\xBD.wav"},          // overlong "/"
        {"/m/\xED\xA0\x80.wav", "/m/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.wav"},  // an encoded surrogate
        {"/m/\xF4\x90\x80\x80", "/m/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        const QString text = pathFromNative(c.native);
        EXPECT_EQ(nativePath(text), c.native) << c.native.toHex().toStdString();
        EXPECT_EQ(shownPath(text), QString::fromUtf8(c.shown)) << c.native.toHex().toStdString();
    }
}

QString scratchFolder(const QString& name) {
    const QString dir = fixtures::scratchDir() + "/" + name;
    // Qt's own listing skips names that are not UTF-8, so it could not empty the folder.
    fixtures::run("rm", {"-rf", dir});
    QDir().mkpath(dir);
    return dir;
}

// Files that are no audio file, or whose name Qt cannot spell: each gets its message at
// once (a pipe without a writer must not wait), and the good file behind them is read.
TEST(OddFiles, EachGetsItsMessageAtOnceAndTheQueueGoesOn) {
    const QString dir = scratchFolder("odd-files");
    const QByteArray nativeDir = QFile::encodeName(dir);
    ASSERT_EQ(::mkfifo((nativeDir + "/pipe.wav").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(dir + "/folder.flac"));
    ASSERT_EQ(::symlink("/dev/zero", (nativeDir + "/device.mp3").constData()), 0);
    const QByteArray latin1 = nativeDir + "/caf\xE9 \xFF.wav";  // not UTF-8
    ASSERT_TRUE(QFile::copy(tone("odd-good.wav", 1.0, 44100, 1), dir + "/good.wav"));
    ASSERT_EQ(::link(QFile::encodeName(dir + "/good.wav").constData(), latin1.constData()), 0);
    // 20 minutes of stereo at 96 kHz, 231 KB of FLAC: 879 MiB of decoded audio.
    const QString bomb = fixtures::cached("odd-bomb.flac", [](const QString& path) {
        return fixtures::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=96000:cl=stereo", "-t",
                                        "1200", "-c:a", "flac", path});
    });

    struct Case {
        QString path;
        QString name;      // as shown
        QString failure;   // empty: decoded
    };
    const Case cases[] = {
        {dir + "/pipe.wav", "pipe.wav", texts::notARegularFile()},
        {dir + "/folder.flac", "folder.flac", texts::notARegularFile()},
        {dir + "/device.mp3", "device.mp3", texts::notARegularFile()},
        {pathFromNative(latin1), QString::fromUtf8("caf\xEF\xBF\xBD \xEF\xBF\xBD.wav"), {}},
        {bomb, "odd-bomb.flac", texts::sessionMemoryFull()},
        {dir + "/good.wav", "good.wav", {}},
    };
    SessionFixture f;
    QList<SourceFile> files;
    for (const Case& c : cases) files.append(SourceFile::fromPath(c.path));
    QElapsedTimer clock;
    clock.start();
    f.session->addFiles(files);
    ASSERT_TRUE(f.settle());
    while (!f.stage->pending.empty()) {
        f.stage->answer(testing::success(120, "A Minor"));
        ASSERT_TRUE(f.settle());
    }
    // The bomb's declared length refuses it before decoding: nothing here takes long.
    EXPECT_LT(clock.elapsed(), 20000);
    ASSERT_EQ(static_cast<int>(f.session->tracks().size()), static_cast<int>(std::size(cases)));
    QStringList expectedNotices;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(f.at(i).file.name, c.name);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(f.at(i).status, TrackStatus::Ready) << qPrintable(f.at(i).message);
            ASSERT_TRUE(f.at(i).hasAudio());
            EXPECT_EQ(f.at(i).buffer->frames(), 44100);
        } else {
            EXPECT_EQ(f.at(i).status, TrackStatus::Error);
            EXPECT_EQ(f.at(i).message.toStdString(), c.failure.toStdString());
            EXPECT_FALSE(f.at(i).hasAudio());
            expectedNotices << texts::trackFailure(c.name, c.failure);
        }
    }
    EXPECT_EQ(f.notices, expectedNotices);
}

// Decoded audio that would pass the session's free memory is refused while it decodes.
TEST(OddFiles, TheMemoryLeftBoundsTheDecode) {
    const QString path = tone("odd-3s.flac", 3.0, 44100, 2);  // 1058400 bytes decoded
    const SourceFile file = SourceFile::fromPath(path);
    const auto fits = importFile(file, 1058400);
    ASSERT_TRUE(fits.ok()) << qPrintable(fits.message());
    EXPECT_EQ(fits->audio->memoryCost(), 1058400u);
    const auto full = importFile(file, 1058399);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.message(), texts::sessionMemoryFull());
}

}  // namespace
}  // namespace korvani
