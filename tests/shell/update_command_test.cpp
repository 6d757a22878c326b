// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "event_loop.h"
#include "update_flow_fixture.h"

#include "shell/update_command.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace korvani {
namespace {

using testing::eventually;
using testing::FakeUpdateDialog;
using testing::kJson;
using testing::kManifestPath;
using testing::kOctets;
using testing::UpdateFlow;

// The command as the window calls it: the accepted update is fetched, verified and
// installed on the job thread, and the restart gets the new program on the main thread.
TEST_F(UpdateFlow, AnAcceptedUpdateIsInstalledAndRestarts) {
    const Release r = release("1.2.0");
    offer("1.2.0", r);
    FakeUpdateDialog dialog;
    dialog.accept = true;
    NativeCommandTable table;
    std::vector<QString> restarts;
    QThread* restartThread = nullptr;
    addUpdateCommand(table, config, dialog, [&](QString program) {
        restarts.push_back(program);
        restartThread = QThread::currentThread();
    });
    std::optional<NativeReply> reply;
    table.invoke(NativeCall::named("check_for_update", {{"language", "en"}}), [&](NativeReply answer) { reply = std::move(answer); });
    ASSERT_TRUE(testing::waitUntil([&] { return reply.has_value(); }));
    ASSERT_TRUE(*reply) << qPrintable(reply->message());
    EXPECT_FALSE((*reply)->isValid());

    const QString installed = prefix + "/lib/korvani/1.2.0/korvani";
    EXPECT_EQ(restarts, std::vector<QString>{installed});
    EXPECT_EQ(restartThread, QCoreApplication::instance()->thread());
    QFile program(installed);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), "#!/bin/sh\necho 1.2.0\n");
    EXPECT_EQ(QFile::symLinkTarget(prefix + "/lib/korvani/current"), prefix + "/lib/korvani/1.2.0");
    ASSERT_EQ(server->requestsFor(r.path), 1);
    EXPECT_EQ(server->requests().back().accept, kOctets);
}

// The window's table goes when the program quits: its check must end with it.
TEST_F(UpdateFlow, DestroyingTheTableEndsARunningCheck) {
    server->serve(kManifestPath, {204, {}, kJson, 10000});
    FakeUpdateDialog dialog;
    auto table = std::make_unique<NativeCommandTable>();
    bool restarted = false;
    addUpdateCommand(*table, config, dialog, [&](QString) { restarted = true; });
    bool replied = false;
    table->invoke(NativeCall::named("check_for_update", {{"language", "de"}}), [&](NativeReply) { replied = true; });
    ASSERT_TRUE(eventually([&] { return !server->requests().empty(); }));
    QElapsedTimer timer;
    timer.start();
    table.reset();
    EXPECT_LT(timer.elapsed(), 3000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(replied);
    EXPECT_FALSE(restarted);
}

}  // namespace
}  // namespace korvani
