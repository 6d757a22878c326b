// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/editor_panel.h"

#include "session/track.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/drop_zone.h"
#include "ui/controls/icon.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/model_texts.h"
#include "ui/model/sample_zero_texts.h"
#include "ui/theme/theme.h"
#include "ui/window/analysis_cards.h"
#include "ui/window/export_panel.h"
#include "ui/window/sample_zero_controls.h"
#include "ui/window/transport_controls.h"
#include "ui/window/waveform_view.h"
#include "ui/window/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvani {

namespace {

// Builds the editor column and switches it between two children of one scrolled body: the empty
// editor, made at once, and the track editor, made by ensureContent on first need. The show
// methods copy a track's state into the labels and child widgets, while edits travel the other
// way, as child signals passed on through the panel's own. The waveform is handed the track's
// address, so rebind must follow when tracks move in memory. Until the track editor exists its
// member pointers are null, so methods either call ensureContent first or return early.
constexpr int kPaddingX = 34;

}  // namespace

// Makes the empty editor alone. The closing showEmpty finds no track editor and just shows the
// empty one.
EditorPanel::EditorPanel(PopupManager* popups, QWidget* parent) : QWidget(parent), popups_(popups) {
    setObjectName(QStringLiteral("editor"));
    setBackground(this, theme::colour::editor);
    scroll_ = new QScrollArea(this);
    // A click on a button inside must not hand the keyboard focus to the scrolling area.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The body follows the size of the viewport, so it needs no horizontal bar and the empty
    // editor can fill the whole height.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->verticalScrollBar()->setStyleSheet(theme::scrollAreaStyleSheet());
    // Made inside the scrolling area, so everything in it takes the window's font from the
    // start instead of measuring itself in the system's font first.
    body_ = new QWidget(scroll_);
    setBackground(body_, theme::colour::editor);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(buildEmpty(body_), 1);
    // The track editor is made when first needed (see ensureContent).
    scroll_->setWidget(body_);
    // The viewport is a widget of its own and needs the colour as well as the panel and the body.
    setBackground(scroll_->viewport(), theme::colour::editor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    showEmpty();
}

// Does its work once; later calls return at the null check, which is why the accessors can call it
// each time.
void EditorPanel::ensureContent() {
    // Nothing of the track editor is seen before the first track: made at the start, it was
    // half the work before the window's first frame (laying out, shaping and loading the
    // fonts of texts nobody sees yet).
    if (content_ != nullptr) return;
    QWidget* const window = this->window();
    // The focus chain is a ring, so the widget before the window is the chain's last. It has to be
    // read before buildContent adds to the end.
    QWidget* const lastBefore = window->previousInFocusChain();
    // buildContent sets content_ and the other part pointers itself; the returned widget is needed
    // here just for the layout.
    static_cast<QVBoxLayout*>(body_->layout())->addWidget(buildContent(body_, popups_), 1);
    // Made hidden, so building it early does not change what the panel shows; showTrack reveals
    // it.
    content_->hide();
    // New widgets join the end of the window's focus chain; Tab reaches them where it did
    // when they were made with the window: after the empty editor, before what follows it.
    QWidget* anchor = nullptr;
    const QWidget* const frame = empty_->parentWidget();
    // Walks the empty editor's stretch of the chain and keeps its last widget that takes focus,
    // the one the new widgets go behind.
    for (QWidget* w = frame->nextInFocusChain(); w != window && frame->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus) anchor = w;
    // The new widgets are gathered before any is moved, because setTabOrder relinks the very chain
    // this loop walks.
    QList<QWidget*> made;
    for (QWidget* w = lastBefore->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus) made.append(w);
    // Each widget goes behind the one before it. With anchor E and new widgets A and B, the calls
    // (E, A) and (A, B) give E, A, B and then whatever followed E. Without an anchor, A stays
    // where it is and B follows it.
    for (QWidget* w : made) {
        if (anchor != nullptr) setTabOrder(anchor, w);
        anchor = w;
    }
    // Sent last, when the pointers are set and the tab order is done. A receiver that calls
    // cards() or transport() gets the part straight away, since ensureContent now returns at once.
    emit contentMade();
}

// The size hint is asked for its side effect: the layout has to measure its widgets to answer. The
// track editor stays hidden if it was hidden before.
void EditorPanel::prepareContent() {
    ensureContent();
    content_->ensurePolished();
    (void)content_->sizeHint();
}

// Returns the outer frame, while empty_ is the drop zone inside it. showEmpty, showTrack and
// ensureContent reach the frame as empty_->parentWidget(), so the drop zone must stay its direct
// child.
QWidget* EditorPanel::buildEmpty(QWidget* body) {
    using namespace theme;
    auto* frame = new QWidget(body);
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(kPaddingX, 30, kPaddingX, 30);
    empty_ = new DropZone({colour::dropBorderEditor, colour::dropBackgroundEditor, size::cardRadius}, frame);
    empty_->setObjectName(QStringLiteral("editor-empty"));
    outer->addWidget(empty_);
    auto* layout = new QVBoxLayout(empty_);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(0);
    // This stretch and its twin after the button share the spare height, which keeps the group
    // centred vertically.
    layout->addStretch(1);
    layout->addWidget(new IconGlyph(QStringLiteral("album"), 88, colour::albumIcon, empty_, IconStyle::Light), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(14);
    // Labels are made without a parent here; adding them to the layout gives them the widget that
    // owns the layout.
    auto* caption = makeLabel(shown(texts::kvn()), captionFont(0.2), colour::caption);
    caption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption);
    layout->addSpacing(8);
    auto* heading = makeLabel(shown(texts::addTrackAndStart()), textFont(22, Weight::SemiBold), colour::text);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addSpacing(10);
    for (const QString& line : {shown(texts::analysedAutomatically()), shown(texts::fileStaysLocal())}) {
        auto* text = makeLabel(line, textFont(13), colour::secondary);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
    }
    layout->addSpacing(20);
    add_ = new Button(Button::Kind::Secondary, QStringLiteral("add"), shown(texts::addTrack()), empty_);
    add_->setObjectName(QStringLiteral("editor-choose"));
    layout->addWidget(add_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(add_, &QAbstractButton::clicked, this, &EditorPanel::chooseFiles);
    connect(empty_, &DropZone::filesDropped, this, &EditorPanel::filesDropped);
    return frame;
}

// Fills the part pointers from top to bottom and connects the parts whose signals the panel
// repeats. The transport and export panels have no connections here; their users reach them
// through the accessors, at the earliest on contentMade.
QWidget* EditorPanel::buildContent(QWidget* body, PopupManager* popups) {
    using namespace theme;
    content_ = new QWidget(body);
    content_->setObjectName(QStringLiteral("editor-content"));
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(kPaddingX, 28, kPaddingX, 28);
    layout->setSpacing(0);

    // Heading: caption, name and meta line, the two buttons at the right.
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(makeLabel(shown(texts::prepareTrack()), captionFont(0.16), colour::caption));
    // The name, meta, Sample 0 and length labels start empty, and the show methods fill them.
    name_ = makeLabel(QString(), textFont(23, Weight::SemiBold), colour::text);
    name_->setObjectName(QStringLiteral("track-name"));
    name_->setWordWrap(true);
    titles->addWidget(name_);
    meta_ = makeLabel(QString(), numberFont(12), colour::secondary);
    meta_->setObjectName(QStringLiteral("track-meta"));
    titles->addWidget(meta_);
    heading->addLayout(titles, 1);
    reanalyze_ = new Button(Button::Kind::Secondary, QStringLiteral("refresh"), shown(texts::reanalyze()), content_);
    reanalyze_->setObjectName(QStringLiteral("reanalyze"));
    reanalyze_->setTextPixelSize(11);
    reanalyze_->setIconPixelSize(15);
    reanalyze_->setExtent(31);
    reanalyze_->setToolTip(shown(texts::reanalyzeTip()));
    remove_ = new Button(Button::Kind::Icon, QStringLiteral("close"), QString(), content_);
    remove_->setObjectName(QStringLiteral("remove"));
    remove_->setToolTip(shown(texts::removeTrack()));
    remove_->setAccessibleName(shown(texts::removeTrack()));
    heading->addWidget(reanalyze_, 0, Qt::AlignTop);
    heading->addWidget(remove_, 0, Qt::AlignTop);
    layout->addLayout(heading);
    layout->addSpacing(22);
    connect(reanalyze_, &QAbstractButton::clicked, this, &EditorPanel::reanalyzeRequested);
    connect(remove_, &QAbstractButton::clicked, this, &EditorPanel::removeRequested);

    // The analysis cards and the note.
    cards_ = new AnalysisCards(popups, content_);
    layout->addWidget(cards_);
    layout->addSpacing(22);
    connect(cards_, &AnalysisCards::bpmTyped, this, &EditorPanel::bpmTyped);
    connect(cards_, &AnalysisCards::bpmFinished, this, &EditorPanel::bpmFinished);
    connect(cards_, &AnalysisCards::multiplyBpm, this, &EditorPanel::multiplyBpm);
    connect(cards_, &AnalysisCards::spellingChosen, this, &EditorPanel::spellingChosen);
    connect(cards_, &AnalysisCards::fineTempoChosen, this, &EditorPanel::fineTempoChosen);
    connect(cards_, &AnalysisCards::keyChosen, this, &EditorPanel::keyChosen);

    // The waveform with its zoom and gain.
    waveform_ = new WaveformSection(content_);
    layout->addWidget(waveform_);
    connect(waveform_, &WaveformSection::zoomChanged, this, &EditorPanel::zoomChanged);
    layout->addSpacing(14);

    // Transport row: play, metronome and mixer, the Sample 0 controls at its right end; under
    // it the Sample 0 line.
    auto* transport = new QHBoxLayout;
    transport_ = new TransportControls(content_);
    transport->addWidget(transport_);
    transport->addStretch(1);
    sampleZero_ = new SampleZeroControls(content_);
    transport->addWidget(sampleZero_);
    layout->addLayout(transport);
    layout->addSpacing(8);
    trimInfo_ = makeLabel(QString(), numberFont(11), colour::secondary);
    trimInfo_->setObjectName(QStringLiteral("trim-info"));
    trimInfo_->setAlignment(Qt::AlignRight);
    layout->addWidget(trimInfo_);
    lengthInfo_ = makeLabel(QString(), numberFont(11), colour::secondary);
    lengthInfo_->setObjectName(QStringLiteral("length-info"));
    lengthInfo_->setAlignment(Qt::AlignRight);
    lengthInfo_->hide();
    // The spacings around the length line do not vanish with it: while it is hidden, 4 + 14 = 18
    // pixels separate the Sample 0 line from the hint.
    layout->addSpacing(4);
    layout->addWidget(lengthInfo_);
    layout->addSpacing(14);
    auto* hint = makeLabel(shown(texts::loopHint()), textFont(12), colour::secondary);
    hint->setObjectName(QStringLiteral("loop-hint"));
    layout->addWidget(hint);
    // Takes up spare height, so the export panel sits at the bottom when the window is taller than
    // the content.
    layout->addStretch(1);
    // The export panel, under a line.
    layout->addSpacing(18);
    layout->addWidget(new Divider(Qt::Horizontal, colour::dividerHeader, content_));
    exportPanel_ = new ExportPanel(popups, content_);
    layout->addWidget(exportPanel_);
    connect(sampleZero_, &SampleZeroControls::thresholdChosen, this, &EditorPanel::thresholdChosen);
    connect(sampleZero_, &SampleZeroControls::applyRequested, this, &EditorPanel::applyThreshold);
    return content_;
}

void EditorPanel::rebind(const Track* track) {
    if (content_ == nullptr) return;  // nothing shows a track yet
    // A track without audio is passed on as no track at all.
    waveform_->showTrack(track != nullptr && track->hasAudio() ? track : nullptr);
}

// The guard matters for more than the null pointers: showLengthLine can make the track editor,
// which the empty view does not need. Passing null to the waveform takes away its pointer to a
// track that may be about to go.
void EditorPanel::showEmpty() {
    if (content_ != nullptr) {
        waveform_->showTrack(nullptr);
        showLengthLine({});
        content_->hide();
    }
    empty_->parentWidget()->show();
}

// isVisibleTo(this) asks about the state inside the panel, so the answer is right even while the
// window is not on screen. isVisible() would be false then, even after showTrack.
bool EditorPanel::showsEmpty() const { return content_ == nullptr || !content_->isVisibleTo(this); }

void EditorPanel::showLengthLine(const LengthLine& line) {
    // Hiding a line that was never made needs no work, and the track editor is not built for it.
    if (content_ == nullptr && !line.visible) return;
    ensureContent();
    lengthInfo_->setVisible(line.visible);
    // A hidden line keeps its last text and emphasis, so showing the same line again has nothing
    // to rewrite.
    if (!line.visible) return;
    if (lengthInfo_->text() != line.text) lengthInfo_->setText(line.text);
    // lengthPerfect_ starts without a value, which differs from true and false alike. The first
    // visible line is therefore styled even when it is not perfect; later ones change colour and
    // weight when the flag flips.
    if (line.perfect != lengthPerfect_) {
        QPalette palette = lengthInfo_->palette();
        palette.setColor(QPalette::WindowText, theme::rgb(line.perfect ? theme::colour::accent : theme::colour::secondary));
        lengthInfo_->setPalette(palette);
        lengthInfo_->setFont(theme::numberFont(11, line.perfect ? theme::Weight::SemiBold : theme::Weight::Regular));
    }
    lengthPerfect_ = line.perfect;
}

// Switches from the empty editor to the track editor and refreshes all that depends on the track.
// Texts in the heading are compared first, so a repeated refresh does not set them again.
void EditorPanel::showTrack(const Track& track, KeyNotation spelling, bool trackChanged) {
    ensureContent();
    empty_->parentWidget()->hide();
    content_->show();
    const TrackHeading heading = trackHeading(track);
    if (name_->text() != heading.name) name_->setText(heading.name);
    if (meta_->text() != heading.meta) meta_->setText(heading.meta);
    if (reanalyze_->text() != heading.reanalyzeLabel) {
        reanalyze_->setText(heading.reanalyzeLabel);
        // The new label may need another width, so the layout is told to ask for the button's size
        // again.
        reanalyze_->updateGeometry();
    }
    // The busy state is passed on for assistive tools as well, since a disabled button alone does
    // not say why it is off.
    accessibility::setState(reanalyze_, accessibility::State::Busy, heading.busy);
    reanalyze_->setEnabled(!heading.busy);
    remove_->setEnabled(!heading.busy);
    cards_->showTrack(track, spelling, trackChanged);
    // The address goes to the waveform, so the track must be the session's own object and not a
    // temporary copy.
    waveform_->showTrack(&track);
    sampleZero_->showTrack(track);
    trimInfo_->setText(sampleZeroLine(track));
}

// Leaves the heading and the choice between empty and track editor alone, so on its own it does
// not bring the track editor into view; showTrack does that first.
void EditorPanel::showEdit(const Track& track, KeyNotation spelling) {
    ensureContent();
    cards_->showEdit(track, spelling);
    waveform_->showTrack(&track);
    sampleZero_->showTrack(track);
    trimInfo_->setText(sampleZeroLine(track));
}

}  // namespace korvani
