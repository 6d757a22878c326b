// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/file_chooser.h"

#include "session/source_file.h"
#include "ui/window/audio_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLayout>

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

DialogFileChooser::DialogFileChooser() : lastFolder_(std::make_shared<QString>()) {}
DialogFileChooser::~DialogFileChooser() = default;

void DialogFileChooser::chooseAudioFiles(QWidget* parent, std::function<void(const QStringList&)> chosen) {
    if (desktopChooser_ != false && openDesktopChooser(parent, chosen)) return;
    openOwnChooser(parent, std::move(chosen));
}

bool DialogFileChooser::openDesktopChooser(QWidget* parent, const std::function<void(const QStringList&)>& chosen) {
    auto* dialog = new QFileDialog(parent);
    // Where the platform offers a chooser of its own, Qt builds none of the widgets of its
    // own dialog, so the dialog has no layout. Qt's own dialog cannot list names that are
    // not UTF-8: where it would be shown, ours is.
    if (dialog->layout() != nullptr) {
        delete dialog;
        desktopChooser_ = false;
        return false;
    }
    dialog->setObjectName(QStringLiteral("file-chooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The desktop's chooser shows only the filter's name and matches patterns letter by
    // letter, so it gets the any-case patterns.
    dialog->setNameFilter(audioNameFilter(ChooserKind::Desktop));
    dialog->setWindowModality(Qt::WindowModal);
    // Read back as URLs, which keep a desktop chooser's file names as bytes: the paths Qt
    // derives from them lose every name that is not UTF-8.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [dialog, chosen](const QStringList& paths) {
        const QList<QUrl> urls = dialog->selectedUrls();
        QStringList files;
        for (const QUrl& url : urls)
            if (url.isLocalFile()) files << pathFromFileUrl(url);
        chosen(files.size() == paths.size() ? files : paths);
    });
    dialog->open();
    // Qt keeps its own widget off the screen while the desktop's chooser is up. When that
    // chooser could not be shown, Qt shows its own dialog instead: ours takes its place.
    if (!dialog->testAttribute(Qt::WA_DontShowOnScreen)) {
        dialog->hide();
        dialog->deleteLater();
        desktopChooser_ = false;
        return false;
    }
    desktopChooser_ = true;
    return true;
}

void DialogFileChooser::openOwnChooser(QWidget* parent, std::function<void(const QStringList&)> chosen) {
    auto* dialog = new AudioFileDialog(parent, lastFolder_->isEmpty() ? QDir::currentPath() : *lastFolder_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &AudioFileDialog::filesChosen, dialog, std::move(chosen));
    QObject::connect(dialog, &QDialog::finished, dialog, [last = lastFolder_, dialog] { *last = dialog->folder(); });
    dialog->open();
}

}  // namespace korvani
