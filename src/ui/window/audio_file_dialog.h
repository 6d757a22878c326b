// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/folder_listing.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class QTreeView;

namespace korvani {

class FolderModel;

// The file chooser for audio files where the platform offers none of its own. It looks and
// works like Qt's own dialog (the folder above, the list, a file-name field that takes typed
// paths, Open and Cancel), but lists the folder itself: Qt's listing leaves out every name
// that is not UTF-8, so such a file could not be chosen. A chosen path keeps those bytes.
class AudioFileDialog : public QDialog {
    Q_OBJECT

public:
    AudioFileDialog(QWidget* parent, const QString& folder);

    QString folder() const { return folder_; }
    // Shows `path`; false (and a message in the dialog) when it cannot be read.
    bool showFolder(const QString& path);
    // The names the list shows, in order, as a person reads them.
    QStringList shownNames() const;
    QTreeView* list() const { return view_; }
    QLineEdit* fileNameField() const { return fileName_; }
    QPushButton* openButton() const { return open_; }
    QString message() const;

signals:
    // The chosen files, in the order typed or listed; the dialog then closes.
    void filesChosen(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openChosen();
    // Lists the folder shown again.
    void refresh();
    // Shows a listing of the folder shown, keeping the selection where its files still are.
    void showEntries(QList<FolderEntry> listed);
    void selectionChanged();
    void activated(const QModelIndex& index);
    void showMessage(const QString& text);
    void fillLookIn();

    QString folder_;
    bool showHidden_ = false;
    // What the selection wrote into the field and the exact paths it stands for: names that
    // read alike (two bytes shown as one U+FFFD) stay apart.
    QString selectionText_;
    QStringList selectionPaths_;

    QComboBox* lookIn_;
    QToolButton* up_;
    QToolButton* home_;
    QTreeView* view_;
    FolderModel* model_;
    QLineEdit* fileName_;
    QLabel* message_;
    QPushButton* open_;
    QFileSystemWatcher* watcher_;
};

}  // namespace korvani
