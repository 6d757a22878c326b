// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/export_commands.h"
#include "shell/widget_save_dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvani {
namespace {

// The real dialog, asked from a background task as choose_export_path does, while the main
// thread runs the event loop; the test reads the open dialog and answers it.
TEST(WidgetSaveDialog, OpensOnTheMainThreadWithTitleAndOneFilter) {
    static int argc = 1;
    static char name[] = "widget_save_dialog_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString dir = QStringLiteral(KORVANI_TEST_TMP) + "/shell/widget-dialog";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    WidgetSaveDialog dialog;
    PendingExportPath pending;
    NativeCommandTable table;
    addExportCommands(table, pending, dialog);

    // The answer is typed into the file name field, as a user does. QFileDialog::selectFile
    // leaves that field alone once it has the focus, which a fast build gives it before the
    // first poll: the dialog then returned the proposed name instead of the chosen file.
    QString title;
    QStringList filters;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (open == nullptr) return;
        auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        poll.stop();
        title = open->windowTitle();
        filters = open->nameFilters();
        name->setText(dir + "/chosen.zip");
        QMetaObject::invokeMethod(open, "accept", Qt::QueuedConnection);
    });
    poll.start(20);

    std::optional<NativeReply> reply;
    table.invoke(NativeCall::named("choose_export_path",
                                   {{"defaultName", "KVN-Session.zip"}, {"extension", "zip"}, {"language", "en"}}),
                 [&](NativeReply r) { reply = std::move(r); });
    QElapsedTimer timer;
    timer.start();
    while (!reply && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(reply->ok()) << reply->message().toStdString();
    EXPECT_TRUE(reply->value().toBool());
    EXPECT_EQ(title, "Save KVN export");
    EXPECT_EQ(filters, QStringList({"ZIP Archive (*.zip)"}));
    EXPECT_EQ(pending.peek(), std::optional<std::optional<QString>>(dir + "/chosen.zip"));
}

}  // namespace
}  // namespace korvani
