// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/widget_update_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace korvani {
namespace {

// Shared by the waiting job and the main thread. The first answer counts: the user's, or
// "later" from a stop request, which must not depend on the main thread still running its
// event loop (it may be the one quitting).
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> install;  // guarded by mutex
    QPointer<QMessageBox> box;    // main thread only

    void settle(bool answer) {
        {
            std::lock_guard lock(mutex);
            if (install) return;
            install = answer;
        }
        answered.notify_all();
    }
    bool settled() {
        std::lock_guard lock(mutex);
        return install.has_value();
    }
};

void showBox(const std::shared_ptr<Question>& question, const UpdateDialogTexts& texts) {
    if (question->settled()) return;  // stopped before it could be shown
    auto* box = new QMessageBox(QMessageBox::Information, texts.title, texts.message, QMessageBox::NoButton,
                                QApplication::activeWindow());
    QPushButton* accept = box->addButton(texts.acceptButton, QMessageBox::AcceptRole);
    QPushButton* decline = box->addButton(texts.declineButton, QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setEscapeButton(decline);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [question, box, accept] {
        question->settle(box->clickedButton() == accept);
        box->deleteLater();
    });
    question->box = box;
    box->open();
}

void closeBox(const std::shared_ptr<Question>& question) {
    if (question->box) question->box->reject();
}

}  // namespace

bool WidgetUpdateDialog::askToInstall(const UpdateDialogTexts& texts, std::stop_token stop) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || stop.stop_requested()) return false;
    auto question = std::make_shared<Question>();
    QMetaObject::invokeMethod(app, [question, texts] { showBox(question, texts); }, Qt::QueuedConnection);

    std::stop_callback onStop(stop, [question, app] {
        question->settle(false);
        if (QThread::currentThread() == app->thread()) closeBox(question);
        else QMetaObject::invokeMethod(app, [question] { closeBox(question); }, Qt::QueuedConnection);
    });
    std::unique_lock lock(question->mutex);
    question->answered.wait(lock, [&] { return question->install.has_value(); });
    return *question->install;
}

}  // namespace korvani
