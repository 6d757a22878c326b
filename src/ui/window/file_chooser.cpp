// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/file_chooser.h"

#include <QFileDialog>

namespace korvani {

// Offers audio files through Qt's file dialog and hands the chosen paths to a callback. In the
// filter each letter becomes a pair of both cases and digits stay as they are, so m4a turns into
// *.[mM]4[aA].
QString audioNameFilter() {
    static const char* const kExtensions[] = {"mp3", "wav", "wave", "flac", "ogg", "oga", "opus", "m4a", "aac"};
    QStringList patterns;
    for (const char* extension : kExtensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : QString::fromLatin1(extension)) {
            if (c.isLetter())
                pattern += QLatin1Char('[') + c + c.toUpper() + QLatin1Char(']');
            else
                pattern += c;
        }
        patterns.append(pattern);
    }
    return QStringLiteral("Audio (%1)").arg(patterns.join(u' '));
}

void DialogFileChooser::chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("file-chooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(audioNameFilter());
    dialog->setWindowModality(Qt::WindowModal);
    // The signal comes only when the user accepts, so cancelling never calls back. open() returns
    // at once, so the callback is moved into the connection, which lasts until the dialog deletes
    // itself on closing.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [chosen = std::move(chosen)](const QStringList& files) { chosen(files); });
    dialog->open();
}

}  // namespace korvani
