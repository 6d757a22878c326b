// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/list_panel.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace korvani {

class Button;
class DropZone;

// The editor column: the empty editor (which also takes dropped files) until a track with
// decoded audio is selected, then the track editor with its heading. The cards, the
// waveform and the transport have their places here and are filled in by their own widgets.
class EditorPanel : public QWidget {
    Q_OBJECT

public:
    explicit EditorPanel(QWidget* parent = nullptr);

    void showEmpty();
    // The selected track's heading, with the re-analyse and remove buttons off while busy,
    // and what the cards show until their editors take over.
    void showTrack(const TrackHeading& heading, const QString& tempo, const QString& key);

    bool showsEmpty() const;
    Button* reanalyzeButton() const { return reanalyze_; }
    Button* removeButton() const { return remove_; }
    Button* addButton() const { return add_; }
    DropZone* emptyEditor() const { return empty_; }

signals:
    void chooseFiles();
    void filesDropped(const QStringList& paths);
    void reanalyzeRequested();
    void removeRequested();

private:
    QWidget* buildEmpty();
    QWidget* buildContent();

    QScrollArea* scroll_;
    DropZone* empty_;
    Button* add_;
    QWidget* content_;
    QLabel* name_;
    QLabel* meta_;
    Button* reanalyze_;
    Button* remove_;
    QLabel* tempo_;
    QLabel* key_;
    TrackHeading shown_;
    QString shownTempo_;
    QString shownKey_;
};

}  // namespace korvani
