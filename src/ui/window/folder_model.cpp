// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/folder_model.h"

#include "session/source_file.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/chooser_rules.h"
#include "ui/window/window_texts.h"

#include <QFileIconProvider>

namespace korvani {

// Serves the entries of one folder to a view as a flat, read-only table of three columns.
// setEntries swaps folder and entries together inside a model reset, after which the view asks
// data() for the cells it needs. Texts and paths are built at each request from folder_ and the
// row's entry, while icons and column titles are made once here.
FolderModel::FolderModel(QObject* parent) : QAbstractTableModel(parent) {
    QFileIconProvider icons;
    folderIcon_ = icons.icon(QFileIconProvider::Folder);
    fileIcon_ = icons.icon(QFileIconProvider::File);
    headers_ = {shown(texts::nameColumn()), shown(texts::sizeColumn()), shown(texts::modifiedColumn())};
}

void FolderModel::setEntries(const QString& folder, QList<FolderEntry> entries) {
    // Folder and entries change between begin and end, so views drop their old indexes and never
    // pair new entries with the old folder.
    beginResetModel();
    folder_ = folder;
    entries_ = std::move(entries);
    endResetModel();
}

// A valid parent is a cell, and cells have no children.
int FolderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

int FolderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const FolderEntry& entry = entries_[index.row()];
    const bool isFolder = entry.kind == FolderEntry::Kind::Folder;
    switch (role) {
    // The slash is added only where it is lacking: "/" gives "/a.wav", "/music" gives
    // "/music/a.wav".
    case kPathRole: return (folder_.endsWith(u'/') ? folder_ : folder_ + u'/') + entry.name;
    case kFolderRole: return isFolder;
    case Qt::DecorationRole: return index.column() == 0 ? QVariant(isFolder ? folderIcon_ : fileIcon_) : QVariant();
    case Qt::TextAlignmentRole: return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case 0: return shownPath(entry.name);
        // A pipe's or a device's size says nothing about what it holds.
        case 1: return entry.kind == FolderEntry::Kind::File ? sizeText(entry.size) : QString();
        default: return modifiedText(entry.modified);
        }
    default: return {};
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size()) return {};
    return headers_[section];
}

}  // namespace korvani
