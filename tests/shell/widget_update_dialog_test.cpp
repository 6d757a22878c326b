// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/runtime/job.h"
#include "shell/widget_update_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

namespace korvani {
namespace {

// Runs the event loop until the condition holds or 30 seconds have passed. The last call decides
// the result, so a condition met in the final round still counts.
bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone does not deliver deferred deletes when no event loop is running, so
        // without this line a wait for the box to vanish would time out.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the answered box goes
    }
    return done();
}

// The real message box, asked from a job while the main thread runs its event loop: the
// test reads the open box and answers it (or stops the job, as quitting does).
TEST(WidgetUpdateDialog, AsksOnTheMainThreadAndEndsOnAnAnswerOrAStop) {
    static int argc = 1;
    static char name[] = "widget_update_dialog_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A process can have just one application object at a time, so the three cases share it.
    QApplication app(argc, argv);

    const UpdateDialogTexts texts{"Update available", "Version 1.2.0 is available (installed: 1.1.0).\n\nUpdate now?",
                                  "Update now", "Later"};
    enum class Answer { Accept, Decline, Stop };
    const struct {
        Answer answer;
        bool install;
    } cases[] = {{Answer::Accept, true}, {Answer::Decline, false}, {Answer::Stop, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        WidgetUpdateDialog dialog;
        // -1 means the job has no answer yet; 0 and 1 are the answers. It is atomic because the
        // job's thread writes it while the main thread polls it.
        std::atomic<int> result{-1};
        // The job holds dialog, result and texts by reference, so it has to end before they go out
        // of scope.
        Result<JobHandle> job = startJob([&](std::stop_token stop) { result = dialog.askToInstall(texts, stop) ? 1 : 0; });
        ASSERT_TRUE(job);
        ASSERT_TRUE(runUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }));
        // The pointer turns null when the box is deleted, which the wait below relies on.
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        EXPECT_EQ(box->windowTitle(), texts.title);
        EXPECT_EQ(box->text(), texts.message);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        QPushButton* accept = nullptr;
        QPushButton* decline = nullptr;
        // Buttons are told apart by role, because their order depends on the platform's style.
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::AcceptRole) accept = qobject_cast<QPushButton*>(button);
            if (box->buttonRole(button) == QMessageBox::RejectRole) decline = qobject_cast<QPushButton*>(button);
        }
        ASSERT_EQ(box->buttons().size(), 2);
        ASSERT_TRUE(accept && decline);
        EXPECT_EQ(accept->text(), texts.acceptButton);
        EXPECT_EQ(decline->text(), texts.declineButton);

        if (c.answer == Answer::Accept) accept->click();
        if (c.answer == Answer::Decline) decline->click();
        // No button is pressed here: the stop request alone must close the box and make
        // askToInstall return false.
        if (c.answer == Answer::Stop) job->requestStop();
        // Waiting for the box as well as the answer keeps the next case from finding the old box
        // as the active modal widget.
        ASSERT_TRUE(runUntil([&] { return result != -1 && box.isNull(); }));
        EXPECT_EQ(result, c.install ? 1 : 0);
        // The job's function may still be finishing after it has stored the result.
        job->wait();
    }
}

}  // namespace
}  // namespace korvani
