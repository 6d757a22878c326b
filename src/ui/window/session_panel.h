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
class PopupManager;
class SplitButton;
struct SplitButtonView;
class DropZone;
class TrackRow;

// The left column: the session head with the track and ready counts, the drop zone with
// the add button, the track list (the only part that scrolls), the empty-list block and
// the session export at the foot. It draws a ListPanel and reports what the user does.
class SessionPanel : public QWidget {
    Q_OBJECT

public:
    SessionPanel(PopupManager* popups, QWidget* parent = nullptr);

    // Rows are kept by track id and updated in place; only added and removed tracks create
    // or delete rows.
    void updateList(const ListPanel& panel);

    TrackRow* row(const QString& id) const { return rows_.value(id); }
    SplitButton* exportAllButton() const { return exportAll_; }
    // The session export's split button: enabled, profile label and tooltip, active entry.
    void showExport(const SplitButtonView& view, const QString& profile);
    Button* chooseButton() const { return choose_; }
    DropZone* dropZone() const { return dropZone_; }

signals:
    void chooseFiles();
    void filesDropped(const QStringList& paths);
    void rowPressed(const QString& id);
    void removeFailed(const QString& id);
    void exportSession();
    void profileChosen(const QString& id);
    void rowDragRequested(const QString& id);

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
    SplitButton* exportAll_;
    QHash<QString, TrackRow*> rows_;
    QStringList order_;
};

}  // namespace korvani
