// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/widget_save_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QThread>

namespace korvani {

// Shows the save dialog on the main thread, whichever thread asks, and returns the chosen URL. A
// cancelled dialog yields an empty URL, which leaves the answer unset. The caller waits until the
// dialog closes, so the lambda can use `options` and `answer` by reference.
std::optional<QUrl> WidgetSaveDialog::ask(const SaveDialogOptions& options) {
    std::optional<QUrl> answer;
    const auto show = [&] {
        const QString filter = QStringLiteral("%1 (*.%2)").arg(options.filterName, options.filterExtension);
        const QUrl chosen = QFileDialog::getSaveFileUrl(QApplication::activeWindow(), options.title,
                                                        QUrl::fromLocalFile(options.folder.isEmpty()
                                                                                ? options.proposedName
                                                                                : QDir(options.folder).filePath(options.proposedName)),
                                                        filter);
        if (!chosen.isEmpty()) answer = chosen;
    };
    // On the main thread it must run directly: a blocking queued call to one's own thread would
    // deadlock.
    if (QThread::currentThread() == qApp->thread()) show();
    else QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace korvani
