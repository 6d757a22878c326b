// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/session_texts.h"
#include "fixtures.h"
#include "session_harness.h"

#include <QFile>

#include <gtest/gtest.h>

namespace korvani {
namespace {

using testing::SessionFixture;

SourceFile named(const QString& name) { return SourceFile{name, fixtures::scratchDir() + "/missing-" + name, 1000}; }

TEST(AddFiles, TwelveTracksThenStopLookingAtTheRest) {
    SessionFixture f;
    QList<SourceFile> files;
    for (int i = 1; i <= 13; ++i) files << named(QStringLiteral("t%1.wav").arg(i));
    files << named("t14.aiff") << named("t15.wav");
    f.session->addFiles(files);
    EXPECT_EQ(f.session->tracks().size(), 12u);
    // Had file 14 been looked at, its extension notice would have followed.
    EXPECT_EQ(f.notices, QStringList{texts::tooManyTracks()});
    EXPECT_EQ(f.at(11).file.name, "t12.wav");
}

TEST(AddFiles, ExtensionRuleIgnoresCaseAndRefusesOthers) {
    SessionFixture f;
    f.session->addFiles({named("track.MP3"), named("track.aiff"), named("track.MP3")});
    ASSERT_EQ(f.session->tracks().size(), 2u);  // the same file twice is two tracks
    EXPECT_EQ(f.at(0).file.name, "track.MP3");
    EXPECT_NE(f.at(0).id, f.at(1).id);
    EXPECT_EQ(f.notices, QStringList{QString::fromUtf8("Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen.")});
}

TEST(AddFiles, SizeLimitIs250MiBInclusive) {
    const QString fits = fixtures::scratchDir() + "/sparse-fits.wav";
    const QString over = fixtures::scratchDir() + "/sparse-over.wav";
    for (auto [path, size] : {std::pair{fits, qint64{262144000}}, {over, qint64{262144001}}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));  // sparse: no disk blocks
    }
    SessionFixture f;
    f.add({over, fits});
    ASSERT_EQ(f.session->tracks().size(), 1u);
    EXPECT_EQ(f.at(0).file.size, 262144000);
    EXPECT_EQ(f.notices, QStringList{QString::fromUtf8("sparse-over.wav: maximal 250 MB pro Track.")});
    // The accepted one is read whole and then refused for its content (all zeros).
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(0).status, TrackStatus::Error);
    EXPECT_EQ(f.at(0).message, texts::formatNotRecognised());
    QFile::remove(fits);
    QFile::remove(over);
}

}  // namespace
}  // namespace korvani
