// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/controls/split_button.h"
#include "ui/model/export_panel.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace korvani {

class PopupManager;
class Segmented;

// The nine target-DAW profiles as menu entries, in menu order.
std::vector<MenuEntry> profileEntries();

// The editor's export panel: the caption and the file name the export writes at the left,
// the headroom toggles with their status line and the single export split button at the
// right. It draws an ExportPanelView and reports clicks.
class ExportPanel : public QWidget {
    Q_OBJECT

public:
    ExportPanel(PopupManager* popups, QWidget* parent = nullptr);

    void showView(const ExportPanelView& view, const QString& profile);
    SplitButton* exportButton() const { return export_; }
    Segmented* headroom() const { return headroom_; }
    QLabel* fileNameLabel() const { return fileName_; }

signals:
    void exportRequested();
    void profileChosen(const QString& id);
    void headroomChosen(double db);
    // The file name was pulled out with the pointer.
    void dragRequested();

private:
    QLabel* fileName_;
    Segmented* headroom_;
    QLabel* headroomStatus_;
    SplitButton* export_;
};

}  // namespace korvani
