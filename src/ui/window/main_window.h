// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/key_names.h"
#include "ui/i18n/shown_text.h"
#include "ui/window/export_drag.h"

#include <QStringList>

class QKeyEvent;
#include <QWidget>

namespace korvani {

class AboutDialog;
class EditorPanel;
class ExportFlow;
class FileChooser;
class FocusRing;
class HeaderBar;
class Notice;
class LoopOverlayView;
class TempoEntry;
class LoopPreview;
class Player;
class PopupManager;
class PreferencesStore;
class Session;
class SessionPanel;
struct Track;

// What the window works with; it owns none of it.
struct WindowServices {
    Session& session;
    FileChooser& chooser;
    ExportFlow* exportFlow = nullptr;  // the session export; its button stays off without it
    KeyNotation spelling = KeyNotation::Sharp;
    QString version;
    PreferencesStore* preferences = nullptr;  // where the key spelling is kept; none in tests
    Player* player = nullptr;  // playback and the metronome; the transport stays stopped without it
    DragExportStarter startDragExport{};  // writes dragged exports; nothing is dragged without it
};

// The one window of the program ("main"): header bar, session list, editor, status bar, with
// the notice and the About dialog floating above them. It draws the session's presentation
// models and passes the user's actions to the session; it holds no rules of its own.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(WindowServices services, const QString& language, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Un-minimizes the window and gives it the keyboard focus (a second launch asks this).
    void bringToFront();

    // The full refresh: the session list, then the editor for the selected track.
    void render();
    void addFiles(const QStringList& paths);
    void openAbout();
    void showNotice(const ShownText& text);

    const QString& language() const { return language_; }
    SessionPanel* sessionPanel() const { return sessionPanel_; }
    EditorPanel* editorPanel() const { return editor_; }
    HeaderBar* headerBar() const { return header_; }
    Notice* notice() const { return notice_; }
    AboutDialog* aboutDialog();
    PopupManager* popups() const { return popups_; }
    LoopPreview* loopPreview() const { return preview_; }
    LoopOverlayView* loopOverlay() const { return overlay_; }

signals:
    // Right after the window's first paint round has reached the screen: work the first
    // frame does not need can begin.
    void firstFramePainted();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRender();
    // Connects the track editor's parts once the editor has made them.
    void connectEditorContent();
    void chooseFiles();
    // The transport row and what the waveform shows of playback: grid, play head.
    void showTransport(const Track* track);
    void showPlayHead();
    // The length line and the slices over the waveform (every 250 ms and after the edits
    // that move them).
    void refreshLoopLayer();
    // Drags the export of `track` out of `source` (the file name line or its row).
    void dragTrackExport(const Track& track, QWidget* source);
    // Space anywhere presses play, unless the focus is where Space means something else.
    bool spacePressesPlay(const QKeyEvent* event) const;

    WindowServices services_;
    QString language_;
    HeaderBar* header_;
    SessionPanel* sessionPanel_;
    EditorPanel* editor_;
    Notice* notice_;
    AboutDialog* about_ = nullptr;
    PopupManager* popups_;
    FocusRing* focusRing_;
    LoopPreview* preview_ = nullptr;
    LoopOverlayView* overlay_ = nullptr;
    TempoEntry* tempoEntry_ = nullptr;
    void setSpelling(KeyNotation spelling);

    bool renderPending_ = false;
    QString renderedTrack_;  // the track the editor showed last
    bool exitAfterFirstPaint_ = false;
    bool painted_ = false;  // the window's first paint has begun
};

}  // namespace korvani
