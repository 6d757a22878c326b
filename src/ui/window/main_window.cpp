// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/main_window.h"

#include "core/base/rounding.h"
#include "session/loop_preview.h"
#include "session/player.h"
#include "session/preferences.h"
#include "session/session.h"
#include "session/session_texts.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/drop_zone.h"
#include "ui/controls/focus_guard.h"
#include "ui/controls/focus_ring.h"
#include "ui/controls/notice.h"
#include "ui/controls/popup_manager.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/export_flow.h"
#include "ui/model/export_panel.h"
#include "ui/model/list_panel.h"
#include "ui/model/loop_overlay.h"
#include "ui/model/tempo_entry.h"
#include "ui/model/transport_view.h"
#include "ui/theme/theme.h"
#include "ui/window/about_dialog.h"
#include "ui/window/analysis_cards.h"
#include "ui/window/editor_panel.h"
#include "ui/window/export_panel.h"
#include "ui/window/file_chooser.h"
#include "ui/window/frame_bars.h"
#include "ui/window/loop_overlay_view.h"
#include "ui/window/session_panel.h"
#include "ui/window/track_row.h"
#include "ui/window/transport_controls.h"
#include "ui/window/waveform_view.h"
#include "ui/window/window_texts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTimer>

#include <chrono>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace korvani {

MainWindow::MainWindow(WindowServices services, const QString& language, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), language_(language) {
    using namespace theme;
    // Every text is made in the window's language where it is made, from here on.
    setInterfaceLanguage(language_);
    accessibility::install();
    setObjectName(QStringLiteral("main"));
    // Before the first child: each widget made takes this font from the start, instead of
    // measuring itself in the system's font first and again when the window's arrives.
    setFont(textFont(14));
    setWindowTitle(shown(texts::productName()));
    setMinimumSize(size::windowWidth, size::windowHeight);
    resize(size::windowWidth, size::windowHeight);
    setLocale(QLocale(language_));
    setBackground(this, colour::windowBackground);
    setAcceptDrops(true);  // drops outside the two zones are taken here and ignored
    exitAfterFirstPaint_ = qEnvironmentVariableIsSet("KORVANI_EXIT_AFTER_FIRST_PAINT");

    popups_ = new PopupManager(this);
    header_ = new HeaderBar(this);
    sessionPanel_ = new SessionPanel(popups_, this);
    editor_ = new EditorPanel(popups_, this);
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("main-area"));
    setBackground(main, colour::mainArea);
    auto* columns = new QHBoxLayout(main);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(sessionPanel_);
    columns->addWidget(new Divider(Qt::Vertical, colour::dividerSidebar, main));
    columns->addWidget(editor_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dividers are drawn by the header and the status bar themselves: the main area is
    // the window less their 58 + 26 px, 756 px at the least.
    layout->addWidget(header_);
    layout->addWidget(main, 1);
    layout->addWidget(new StatusBar(services_.version, this));

    // Above the regions: the About dialog, the notice, the focus ring.
    notice_ = new Notice(this);
    focusRing_ = new FocusRing(this);
    new FocusGuard(this);

    Session& session = services_.session;
    connect(&session, &Session::listChanged, this, [this] {
        editor_->rebind(services_.session.current());
        scheduleRender();
    });
    connect(&session, &Session::trackChanged, this, &MainWindow::scheduleRender);
    connect(&session, &Session::selectionChanged, this, &MainWindow::scheduleRender);
    // The session's notices are its own German texts; those about one file carry its name
    // apart, and it is put in as it is.
    connect(&session, &Session::notice, notice_, [this](const QString& german) { notice_->showNotice(shown(german)); });
    connect(&session, &Session::fileNotice, notice_, [this](const QString& fileName, const QString& reason) {
        notice_->showNotice(shownWith(texts::trackFailure, userData(fileName), shown(reason)));
    });
    if (ExportFlow* flow = services_.exportFlow) {
        connect(flow, &ExportFlow::notice, this, &MainWindow::showNotice);
        connect(flow, &ExportFlow::exportButtonsChanged, this, &MainWindow::scheduleRender);
        connect(flow, &ExportFlow::profileChanged, this, &MainWindow::scheduleRender);
        connect(flow, &ExportFlow::headroomChanged, this, &MainWindow::scheduleRender);
        connect(sessionPanel_, &SessionPanel::exportSession, flow, [flow] { flow->doExport(true); });
        connect(sessionPanel_, &SessionPanel::profileChosen, flow, &ExportFlow::selectProfile);
        connect(sessionPanel_, &SessionPanel::rowDragRequested, this, [this](const QString& id) {
            if (const Track* track = services_.session.track(id)) dragTrackExport(*track, sessionPanel_->row(id));
        });
    }

    connect(sessionPanel_, &SessionPanel::chooseFiles, this, &MainWindow::chooseFiles);
    connect(sessionPanel_, &SessionPanel::filesDropped, this, &MainWindow::addFiles);
    connect(sessionPanel_, &SessionPanel::rowPressed, this, [this](const QString& id) { services_.session.select(id); });
    connect(sessionPanel_, &SessionPanel::removeFailed, this,
            [this](const QString& id) { services_.session.removeFailed(id); });
    connect(editor_, &EditorPanel::chooseFiles, this, &MainWindow::chooseFiles);
    connect(editor_, &EditorPanel::filesDropped, this, &MainWindow::addFiles);
    connect(editor_, &EditorPanel::reanalyzeRequested, this, [this] { services_.session.reanalyze(); });
    connect(editor_, &EditorPanel::removeRequested, this, [this] { services_.session.removeSelected(); });
    // Each keystroke is stored and redrawn; the loop, the preview and the metronome answer
    // the finished value only, so "9" on the way to "95" neither refits nor ends anything.
    tempoEntry_ = new TempoEntry(kTempoPause, this);
    connect(editor_, &EditorPanel::bpmTyped, this, [this](const QString& text) {
        if (const Track* track = services_.session.current()) tempoEntry_->type(track->id, text);
    });
    connect(editor_, &EditorPanel::bpmFinished, tempoEntry_, &TempoEntry::finish);
    connect(tempoEntry_, &TempoEntry::stored, this, [this](double bpm) {
        services_.session.typeBpm(bpm);
        refreshLoopLayer();
    });
    connect(tempoEntry_, &TempoEntry::finished, this, [this](const QString& id) {
        services_.session.finishBpm(id);
        if (preview_ != nullptr) preview_->stopPreview();
        refreshLoopLayer();
    });
    connect(editor_, &EditorPanel::multiplyBpm, this, [this](double numerator, double denominator) {
        services_.session.multiplyBpm(numerator, denominator);
        // The buttons rewrite the field, unlike typing.
        if (const Track* track = services_.session.current()) editor_->cards()->bpmField()->showValue(track->bpm, true);
    });
    // The fine measurement is set as typing would set it, and the field shows it.
    connect(editor_, &EditorPanel::fineTempoChosen, this, [this](double bpm) {
        services_.session.enterBpm(bpm);
        if (const Track* track = services_.session.current()) editor_->cards()->bpmField()->showValue(track->bpm, true);
        if (preview_ != nullptr) preview_->stopPreview();
        refreshLoopLayer();
    });
    connect(editor_, &EditorPanel::spellingChosen, this, &MainWindow::setSpelling);
    connect(editor_, &EditorPanel::keyChosen, this, [this](const QString& key) { services_.session.chooseKey(key); });
    connect(editor_, &EditorPanel::zoomChanged, this, [this](double zoom) { services_.session.setWaveZoom(zoom); });
    connect(editor_, &EditorPanel::thresholdChosen, this, [this](double db) { services_.session.setThreshold(db); });
    connect(editor_, &EditorPanel::applyThreshold, this, [this](double db) {
        services_.session.applyThreshold(db);
        refreshLoopLayer();
    });
    connect(header_->aboutButton(), &QAbstractButton::clicked, this, &MainWindow::openAbout);
    connect(editor_, &EditorPanel::contentMade, this, &MainWindow::connectEditorContent);

    auto* loopTimer = new QTimer(this);
    loopTimer->setInterval(250);
    connect(loopTimer, &QTimer::timeout, this, &MainWindow::refreshLoopLayer);
    loopTimer->start();

    if (Player* player = services_.player) {
        preview_ = new LoopPreview(services_.session, *player, this);
        connect(preview_, &LoopPreview::changed, this, &MainWindow::scheduleRender);
        connect(player, &Player::stateChanged, this, &MainWindow::scheduleRender);
        connect(player, &Player::frame, this, &MainWindow::showPlayHead);
        connect(player, &Player::playbackFailed, notice_, [this](const Error& error) {
            notice_->showNotice(shownWith(texts::playbackFailed, shownFailure(error)));
        });
    }
    qApp->installEventFilter(this);

    render();
}

void MainWindow::connectEditorContent() {
    editor_->cards()->labelKeys(services_.spelling);  // before its first refresh
    if (ExportFlow* flow = services_.exportFlow) {
        ExportPanel* panel = editor_->exportPanel();
        connect(panel, &ExportPanel::exportRequested, flow, [flow] { flow->doExport(false); });
        connect(panel, &ExportPanel::profileChosen, flow, &ExportFlow::selectProfile);
        connect(panel, &ExportPanel::headroomChosen, flow, &ExportFlow::setHeadroom);
        connect(panel, &ExportPanel::dragRequested, this, [this] {
            if (const Track* track = services_.session.current())
                dragTrackExport(*track, editor_->exportPanel()->fileNameLabel());
        });
        panel->showView(exportPanelView(services_.session.current(), *flow), flow->profile());
    }

    overlay_ = new LoopOverlayView(
        [this] {
            LoopOverlayView::Source source;
            const Track* track = services_.session.current();
            if (track == nullptr || !track->hasAudio() || editor_->showsEmpty()) return source;
            source.track = track;
            source.previewActive = preview_ != nullptr && preview_->activeFor(track->id);
            source.playing = services_.session.playing() == track->id;
            return source;
        },
        editor_->waveform()->view());
    connect(editor_, &EditorPanel::zoomChanged, overlay_, &LoopOverlayView::refresh);
    connect(editor_->cards()->bpmField(), &QLineEdit::editingFinished, this, &MainWindow::refreshLoopLayer);

    if (Player* player = services_.player) {
        connect(overlay_, &LoopOverlayView::previewRequested, preview_, &LoopPreview::preview);
        connect(overlay_, &LoopOverlayView::stopRequested, preview_, &LoopPreview::stopPreview);
        TransportControls* transport = editor_->transport();
        connect(transport, &TransportControls::playPressed, this,
                [this, player] { player->pressPlay([this] { preview_->clearLoopOnly(); }); });
        connect(transport, &TransportControls::metronomePressed, player, &Player::pressMetronome);
        connect(transport, &TransportControls::audioMixChanged, player, &Player::setAudioMix);
        connect(transport, &TransportControls::clickMixChanged, player, &Player::setClickMix);
    }
}

MainWindow::~MainWindow() {
    // Closing the window takes the focus from the tempo field, which reports an edit then;
    // this window is half gone by that time.
    if (editor_->hasContent()) disconnect(editor_->cards()->bpmField(), nullptr, this, nullptr);
    disconnect(tempoEntry_, nullptr, this, nullptr);
}

void MainWindow::bringToFront() {
    // Clears just the minimized bit and keeps the others: a maximized window that was minimized
    // comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::scheduleRender() {
    // Many changes arrive together (a progress tick, a status and a selection); one refresh
    // after them draws them all.
    if (renderPending_) return;
    // The zero timer fires once control is back in the event loop. The flag is cleared before
    // render(), so a change made during the drawing schedules a further refresh instead of being
    // lost. The timer is tied to this window and does not fire after its destruction.
    renderPending_ = true;
    QTimer::singleShot(0, this, [this] {
        renderPending_ = false;
        render();
    });
}

void MainWindow::render() {
    const Session& session = services_.session;
    const KeyNotation spelling = services_.spelling;
    const KeySpeller speller = [spelling](const QString& key) { return displayKey(key, spelling); };
    ListPanel panel = listPanel(session, speller);
    panel.exportEnabled = services_.exportFlow != nullptr && services_.exportFlow->sessionExportEnabled() &&
                          !services_.exportFlow->busy();
    sessionPanel_->updateList(panel);
    const Track* track = session.current();
    const bool showsTrack = track != nullptr && track->hasAudio();
    if (showsTrack) editor_->ensureContent();
    if (const ExportFlow* flow = services_.exportFlow) {
        const ExportPanelView view = exportPanelView(session.current(), *flow);
        sessionPanel_->showExport(view.session, flow->profile());
        // Until the first track the export panel is not made; it is given the view then.
        if (editor_->hasContent()) editor_->exportPanel()->showView(view, flow->profile());
    }

    if (!showsTrack) {
        editor_->showEmpty();
        renderedTrack_.clear();
        if (overlay_ != nullptr) overlay_->refresh();
        return;
    }
    const bool trackChanged = track->id != renderedTrack_;
    renderedTrack_ = track->id;
    editor_->showTrack(*track, spelling, trackChanged);
    showTransport(track);
    // An analysis that just finished shows its length line and slices at once.
    refreshLoopLayer();
}

// beginDragExport() and endDragExport() form a pair: once a request has been handed out, the end
// must be reported, either straight away or later by the timer.
void MainWindow::dragTrackExport(const Track& track, QWidget* source) {
    // A track that cannot be exported, or an export that runs, starts no drag. The drag's
    // file is the one export that runs until it is written, however the drag ends.
    if (services_.exportFlow == nullptr || source == nullptr) return;
    std::optional<ExportRequest> request = services_.exportFlow->beginDragExport(track);
    if (!request) return;
    std::shared_future<Result<QString>> file = dragExport(source, services_.startDragExport, std::move(*request));
    // A wait of zero just asks for the state and does not hold up the window. If the file's
    // outcome is already there, no timer is needed.
    if (file.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        services_.exportFlow->endDragExport();
        return;
    }
    // A standard future sends no signal, so it is polled every 50 ms. The lambda holds its own
    // copy of the shared future, which outlives this function.
    auto* watch = new QTimer(this);
    watch->setInterval(50);
    connect(watch, &QTimer::timeout, this, [this, watch, file] {
        if (file.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // The timer is still inside its own timeout signal here, so it must not be deleted
        // directly.
        watch->deleteLater();
        services_.exportFlow->endDragExport();
    });
    watch->start();
}

void MainWindow::refreshLoopLayer() {
    const Track* track = services_.session.current();
    const bool shown = track != nullptr && track->hasAudio() && !editor_->showsEmpty();
    editor_->showLengthLine(shown ? lengthLine(track) : LengthLine{});
    if (overlay_ != nullptr) overlay_->refresh();
}

void MainWindow::showTransport(const Track* track) {
    const Player* player = services_.player;
    const bool playing = player != nullptr && player->playing();
    const bool metronome = player != nullptr && player->metronomeOn();
    // Without a player the mix controls get fixed values: 0.4 for the audio and 0.6 for the click.
    editor_->transport()->show(transportView(track, playing, metronome, player != nullptr ? player->audioMix() : 0.4,
                                             player != nullptr ? player->clickMix() : 0.6));
    editor_->waveform()->setLoopOrMetronome(metronome || (track != nullptr && track->loopEnabled));
    showPlayHead();
}

// The head stays empty unless the track shown is the one that plays and the player has a position.
// The empty value is passed on as well, so an old position does not remain set.
void MainWindow::showPlayHead() {
    const Player* player = services_.player;
    const Track* track = services_.session.current();
    std::optional<std::int64_t> head;
    if (player != nullptr && track != nullptr && services_.session.playing() == track->id) {
        // A position between two frames counts as the earlier one: 1023.9 gives 1023.
        if (const std::optional<double> frame = player->playhead()) head = static_cast<std::int64_t>(std::floor(*frame));
    }
    editor_->waveform()->setPlayHead(head);
}

bool MainWindow::spacePressesPlay(const QKeyEvent* event) const {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
    // Where Space types, presses, toggles or opens, it keeps that meaning.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (qobject_cast<const QAbstractButton*>(focus) != nullptr ||
                             qobject_cast<const QLineEdit*>(focus) != nullptr ||
                             qobject_cast<const QAbstractSpinBox*>(focus) != nullptr ||
                             qobject_cast<const QComboBox*>(focus) != nullptr ||
                             qobject_cast<const QTextEdit*>(focus) != nullptr ||
                             qobject_cast<const QPlainTextEdit*>(focus) != nullptr))
        return false;
    if (popups_->top() != nullptr) return false;  // an open list or dialog has the keys
    return services_.player != nullptr && !editor_->showsEmpty() && editor_->transport()->playButton()->isEnabled();
}

void MainWindow::setSpelling(KeyNotation spelling) {
    services_.spelling = spelling;
    if (services_.preferences != nullptr) writeKeyNotation(*services_.preferences, spelling);
    renderedTrack_.clear();  // a spelling change is a full refresh
    render();
}

// Chosen and dropped files both end here and go to the session in one call, in the order given.
void MainWindow::addFiles(const QStringList& paths) {
    QList<SourceFile> files;
    for (const QString& path : paths) files.append(SourceFile::fromPath(path));
    services_.session.addFiles(files);
}

void MainWindow::chooseFiles() {
    // The answer may come after the window is gone; the guarded pointer is null then and the paths
    // are dropped.
    QPointer<MainWindow> self(this);
    services_.chooser.chooseAudioFiles(this, [self](const QStringList& paths) {
        if (self != nullptr) self->addFiles(paths);
    });
}

AboutDialog* MainWindow::aboutDialog() {
    // Made when first asked for: nobody waits for it at start.
    if (about_ == nullptr) {
        about_ = new AboutDialog(this, language_);
        connect(about_, &AboutDialog::closeRequested, this, [this] { popups_->close(about_); });
    }
    return about_;
}

void MainWindow::openAbout() {
    // Called for its effect: it makes about_, which the next line dereferences.
    aboutDialog();
    popups_->open(about_, header_->aboutButton(), {.modal = true, .card = about_->card(), .initialFocus = about_->closeButton()});
}

void MainWindow::showNotice(const ShownText& text) { notice_->showNotice(text); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop just to a widget that accepted the drag, so accepting here is what lets
    // dropEvent() swallow the file.
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Consumed: a file dropped outside the zones is neither added nor opened.
    event->acceptProposedAction();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && spacePressesPlay(static_cast<QKeyEvent*>(event))) {
        editor_->transport()->playButton()->click();
        return true;
    }
    // The first paint of anything in the window (the regions cover the window, so it may
    // never paint itself); what is queued here runs once this paint round, all regions
    // included, has reached the screen.
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        painted_ = true;
        // The start-up benchmark's end point.
        if (exitAfterFirstPaint_) QTimer::singleShot(0, [] { std::_Exit(0); });
        QTimer::singleShot(0, this, &MainWindow::firstFramePainted);
        // The track editor, which the first frame does not show, is made right after it,
        // long before a first track can arrive (made with that track, it was the longest
        // stall of an import).
        QTimer::singleShot(0, editor_, &EditorPanel::prepareContent);
    }
    return false;
}

}  // namespace korvani
