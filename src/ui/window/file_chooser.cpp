// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/file_chooser.h"

#include "session/source_file.h"

#include <QFileDialog>

namespace korvani {

namespace {

constexpr const char* kAudioExtensions[] = {"mp3", "wav", "wave", "flac", "ogg", "oga", "opus", "m4a", "aac"};

// *.[mM][pP]3: matches any capitalisation where patterns are matched letter by letter.
QString anyCasePattern(const char* extension) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : QString::fromLatin1(extension)) {
        if (c.isLetter())
            pattern += QLatin1Char('[') + c + c.toUpper() + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

}  // namespace

QString audioNameFilter(ChooserKind kind) {
    QStringList patterns;
    for (const char* extension : kAudioExtensions)
        patterns.append(kind == ChooserKind::Desktop ? anyCasePattern(extension)
                                                      : QStringLiteral("*.") + QString::fromLatin1(extension));
    return QStringLiteral("Audio (%1)").arg(patterns.join(u' '));
}

void DialogFileChooser::chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("file-chooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(audioNameFilter(ChooserKind::QtDialog));
    dialog->setWindowModality(Qt::WindowModal);
    // Read back as URLs, which keep a desktop chooser's file names as bytes: the paths Qt
    // derives from them lose every name that is not UTF-8.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [dialog, chosen = std::move(chosen)](const QStringList& paths) {
        const QList<QUrl> urls = dialog->selectedUrls();
        QStringList files;
        for (const QUrl& url : urls)
            if (url.isLocalFile()) files << pathFromFileUrl(url);
        chosen(files.size() == paths.size() ? files : paths);
    });
    dialog->open();
    // Qt hands the dialog to the desktop's own chooser when the platform offers one and then
    // keeps its own widget off the screen. The desktop's chooser shows only the filter's name
    // and matches patterns letter by letter, so it gets the any-case patterns instead.
    // The desktop's chooser takes its filters when it is shown, so it is shown again with them.
    if (dialog->testAttribute(Qt::WA_DontShowOnScreen)) {
        dialog->hide();
        dialog->setNameFilter(audioNameFilter(ChooserKind::Desktop));
        dialog->open();
    }
}

}  // namespace korvani
