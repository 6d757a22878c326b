// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/folder_listing.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

namespace korvani {

// The entries of one folder for the file chooser's list: name (as a person reads it), size,
// modified. The view reads only the rows it draws, so a folder of ten thousand files shows
// at once.
class FolderModel : public QAbstractTableModel {
public:
    static constexpr int kPathRole = Qt::UserRole + 1;    // the entry's whole path, bytes kept
    static constexpr int kFolderRole = Qt::UserRole + 2;  // whether it is a folder

    explicit FolderModel(QObject* parent);

    void setEntries(const QString& folder, QList<FolderEntry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString folder_;
    QList<FolderEntry> entries_;
    QIcon folderIcon_;
    QIcon fileIcon_;
    QStringList headers_;
};

}  // namespace korvani
