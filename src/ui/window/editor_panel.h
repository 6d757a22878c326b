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
    Button* addButton() const { return add_; }
    DropZone* emptyEditor() const { return empty_; }
    // The track editor's parts; asking for one makes the track editor (see contentMade).
    bool hasContent() const { return content_ != nullptr; }
    void ensureContent();
    // Makes the track editor and measures it (styles, sizes and the fonts of its texts), so
    // that the first track shows without that work; for an idle moment.
    void prepareContent();
    Button* reanalyzeButton() { return (ensureContent(), reanalyze_); }
    Button* removeButton() { return (ensureContent(), remove_); }
    AnalysisCards* cards() { return (ensureContent(), cards_); }
    SampleZeroControls* sampleZero() { return (ensureContent(), sampleZero_); }
    TransportControls* transport() { return (ensureContent(), transport_); }
    ExportPanel* exportPanel() { return (ensureContent(), exportPanel_); }
    WaveformSection* waveform() { return (ensureContent(), waveform_); }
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
    // The track editor was just made, hidden; its parts can be connected now.
    void contentMade();

private:
    QWidget* buildEmpty(QWidget* body);
    QWidget* buildContent(QWidget* body, PopupManager* popups);

    PopupManager* popups_;
    QScrollArea* scroll_;
    QWidget* body_;
    DropZone* empty_;
    Button* add_;
    QWidget* content_ = nullptr;  // the track editor, once made
    QLabel* name_ = nullptr;
    QLabel* meta_ = nullptr;
    Button* reanalyze_ = nullptr;
    Button* remove_ = nullptr;
    AnalysisCards* cards_ = nullptr;
    SampleZeroControls* sampleZero_ = nullptr;
    TransportControls* transport_ = nullptr;
    ExportPanel* exportPanel_ = nullptr;
    WaveformSection* waveform_ = nullptr;
    QLabel* trimInfo_ = nullptr;
    QLabel* lengthInfo_ = nullptr;
    std::optional<bool> lengthPerfect_;  // the emphasis last drawn
};

}  // namespace korvani
