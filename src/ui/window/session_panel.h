// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/list_panel.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvani {

class Button;
class DropZone;
class TrackRow;

// The left column: the session head with the track and ready counts, the drop zone with
// the add button, the track list (the only part that scrolls), the empty-list block and
// the session export at the foot. It draws a ListPanel and reports what the user does.
class SessionPanel : public QWidget {
    Q_OBJECT

public:
    explicit SessionPanel(QWidget* parent = nullptr);

    // Rows are kept by track id and updated in place; only added and removed tracks create
    // or delete rows.
    void updateList(const ListPanel& panel);

    TrackRow* row(const QString& id) const { return rows_.value(id); }
    Button* exportAllButton() const { return exportAll_; }
    Button* chooseButton() const { return choose_; }
    DropZone* dropZone() const { return dropZone_; }

signals:
    void chooseFiles();
    void filesDropped(const QStringList& paths);
    void rowPressed(const QString& id);
    void removeFailed(const QString& id);
    void exportSession();

private:
    QLabel* count_;
    QLabel* readyCount_;
    DropZone* dropZone_;
    Button* choose_;
    QScrollArea* scroll_;
    QVBoxLayout* list_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyHint_;
    Button* exportAll_;
    QHash<QString, TrackRow*> rows_;
    QStringList order_;
};

}  // namespace korvani
