// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/drag_export.h"

#include "core/audio/export_name.h"
#include "fixtures.h"
#include "jobs/export/export_body.h"
#include "session/preferences.h"
#include "session_harness.h"
#include "shell/native_command_table.h"
#include "ui/model/export_flow.h"
#include "ui/model/save_flow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvani {
namespace {

// The dragged file holds exactly what the export button would write for the track: the
// same request (profile, headroom, name), the same encoder.
TEST(DragExport, WritesWhatTheExportButtonWrites) {
    testing::SessionFixture session;
    session.add({fixtures::tone(QStringLiteral("Drag Me.wav"), 1.0, 44100, 2)});
    ASSERT_TRUE(session.settle());
    session.stage->answer(testing::success(124, QStringLiteral("F# Minor")));
    NativeCommandTable table;
    SaveFlow save(table);
    MemoryPreferences preferences;
    ExportFlow flow(*session.session, save, preferences);
    flow.selectProfile(QStringLiteral("ableton"));
    flow.setHeadroom(-6);

    const std::optional<ExportRequest> request = flow.singleRequest(session.at(0));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->profile, QStringLiteral("ableton"));
    EXPECT_EQ(request->headroomDb, -6.0);
    QTemporaryDir folder;
    const Result<QString> path = writeDragExport(folder.path() + QStringLiteral("/dragged"), *request);
    ASSERT_TRUE(path) << qPrintable(path.message());
    EXPECT_EQ(QFileInfo(*path).fileName(), exportName(QStringLiteral("Drag Me.wav"), QStringLiteral("F# Minor"), 124));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ExportReply expected = runExport(*request, QDateTime::currentDateTime());
    ASSERT_TRUE(expected);
    EXPECT_EQ(file.readAll(), *expected);

    // A track that cannot be exported gives no request, so no drag.
    session.session->enterBpm(12);
    EXPECT_FALSE(flow.singleRequest(session.at(0)).has_value());
}

TEST(DragExport, PruningRemovesOnlyFilesOlderThanThirtyDays) {
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        int ageDays;
        bool kept;
    } kFiles[] = {{"old.wav", 31, false}, {"month.wav", 29, true}, {"new.wav", 0, true}};
    for (const auto& f : kFiles) {
        QFile file(folder.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.flush();  // before the time is set, or closing would set it again
        ASSERT_TRUE(file.setFileTime(now.addDays(-f.ageDays), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(pruneDragExports(folder.path(), now), 1);
    for (const auto& f : kFiles) EXPECT_EQ(QFile::exists(folder.filePath(QString::fromLatin1(f.name))), f.kept) << f.name;
    EXPECT_EQ(pruneDragExports(folder.path() + QStringLiteral("/missing"), now), 0);
}

}  // namespace
}  // namespace korvani
