// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/key_names.h"
#include "ui/model/list_panel.h"
#include "ui/model/loop_overlay.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace korvani {

class AnalysisCards;
class Button;
class DropZone;
class ExportPanel;
class PopupManager;
class WaveformSection;
class SampleZeroControls;
class TransportControls;
struct Track;

// The editor column: the empty editor (which also takes dropped files) until a track with
// decoded audio is selected, then the track editor with its heading. The cards, the
// waveform and the transport have their places here and are filled in by their own widgets.
class EditorPanel : public QWidget {
    Q_OBJECT

public:
    EditorPanel(PopupManager* popups, QWidget* parent = nullptr);

    void showEmpty();
    // The full refresh of the selected track: heading (re-analyse and remove off while busy),
    // cards, Sample 0 controls. `trackChanged` rewrites the tempo field's text.
    void showTrack(const Track& track, KeyNotation spelling, bool trackChanged);
    // The edit refresh: what a tempo, key or Sample 0 edit changes, never the tempo text.
    void showEdit(const Track& track, KeyNotation spelling);
    // The musical-length line under the Sample 0 line.
    void showLengthLine(const LengthLine& line);

    bool showsEmpty() const;
    Button* reanalyzeButton() const { return reanalyze_; }
    Button* removeButton() const { return remove_; }
    Button* addButton() const { return add_; }
    DropZone* emptyEditor() const { return empty_; }
    AnalysisCards* cards() const { return cards_; }
    SampleZeroControls* sampleZero() const { return sampleZero_; }
    TransportControls* transport() const { return transport_; }
    ExportPanel* exportPanel() const { return exportPanel_; }
    WaveformSection* waveform() const { return waveform_; }
    // Points the waveform at the selected track again at once: adding or removing tracks may
    // move the session's tracks in memory before the next refresh.
    void rebind(const Track* track);

signals:
    void chooseFiles();
    void filesDropped(const QStringList& paths);
    void reanalyzeRequested();
    void removeRequested();
    void bpmTyped(const QString& text);
    void bpmFinished();
    void multiplyBpm(double numerator, double denominator);
    void spellingChosen(KeyNotation spelling);
    void fineTempoChosen(double bpm);
    void thresholdChosen(double db);
    void applyThreshold(double db);
    void keyChosen(const QString& key);
    void zoomChanged(double zoom);

private:
    QWidget* buildEmpty();
    QWidget* buildContent(PopupManager* popups);

    QScrollArea* scroll_;
    DropZone* empty_;
    Button* add_;
    QWidget* content_;
    QLabel* name_;
    QLabel* meta_;
    Button* reanalyze_;
    Button* remove_;
    AnalysisCards* cards_;
    SampleZeroControls* sampleZero_;
    TransportControls* transport_;
    ExportPanel* exportPanel_;
    WaveformSection* waveform_;
    QLabel* trimInfo_;
    QLabel* lengthInfo_;
    std::optional<bool> lengthPerfect_;  // the emphasis last drawn
};

}  // namespace korvani
