// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/export_panel.h"

#include "core/audio/export_profiles.h"
#include "ui/controls/segmented.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace korvani {

// Lays out the export row and turns what the user does there into signals. Data comes in through
// showView, which copies an ExportPanelView onto the file name, headroom buttons, status line and
// split button. Clicks go out as signals, so the owner decides what they do and calls showView
// again with the result. Headroom buttons follow the order of headroomChoices(), which lets a
// clicked index be turned back into a dB value. The file name label cuts its text to fit and
// reports a pull with the pointer as dragRequested.
std::vector<MenuEntry> profileEntries() {
    std::vector<MenuEntry> entries;
    for (const ProfileChoice& choice : profileChoices()) entries.push_back({choice.id, choice.label, choice.description});
    return entries;
}

namespace {

// A label that shows one line and cuts it with an ellipsis when it does not fit. Pulled
// with the pointer, it asks for a drag of what it names.
class ElidedLabel : public QLabel {
public:
    // `dragged` is called without a check for an empty function, so it must be callable.
    explicit ElidedLabel(std::function<void()> dragged, QWidget* parent) : QLabel(parent), dragged_(std::move(dragged)) {
        setCursor(Qt::OpenHandCursor);
    }
    // The whole text is kept in full_ because QLabel's own text holds only the cut version.
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        updateText();
    }
    // QLabel would report the width of its current text here; a fixed 40 px lets the label become
    // narrower than that text.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        updateText();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
        QLabel::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Both distances are added: with a start distance of 10, a press at (5, 5) and a move to
        // (11, 9) give 6 + 4 = 10 and start the drag.
        if ((event->buttons() & Qt::LeftButton) && pressedAt_ &&
            (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the call, since dragged_ may run a whole drag before it returns;
            // further moves then start no second drag until the next press.
            pressedAt_.reset();
            dragged_();
            return;
        }
        QLabel::mouseMoveEvent(event);
    }
    // Ends the gesture, so a press that never moved far enough leaves no start point behind.
    void mouseReleaseEvent(QMouseEvent* event) override {
        pressedAt_.reset();
        QLabel::mouseReleaseEvent(event);
    }

private:
    // Cuts from full_, not from the shown text, so a label that grows wider gets its lost letters
    // back.
    void updateText() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    QString full_;
    std::function<void()> dragged_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace

ExportPanel::ExportPanel(PopupManager* popups, QWidget* parent) : QWidget(parent) {
    using namespace theme;
    setObjectName(QStringLiteral("export-panel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(18);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(makeLabel(shown(texts::exportCaption()), captionFont(0.14), colour::caption));
    auto* name = new ElidedLabel([this] { emit dragRequested(); }, this);
    name->setObjectName(QStringLiteral("filename"));
    name->setFont(numberFont(13, Weight::Medium));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, rgb(colour::text));
    name->setPalette(palette);
    // The size hint follows the cut text, so the layout must ignore it and give the label whatever
    // width is left.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileName_ = name;
    left->addWidget(fileName_);
    layout->addLayout(left, 1);

    auto* headroom = new QVBoxLayout;
    headroom->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(makeLabel(shown(texts::headroomCaption()), captionFont(0.12), colour::caption));
    QStringList labels;
    for (const HeadroomChoice& choice : headroomChoices()) labels << choice.buttonText;
    headroom_ = new Segmented(labels, 42, 10, this);
    headroom_->setObjectName(QStringLiteral("headroom"));
    headroom_->setAccessibleName(shown(texts::headroomGroup()));
    // Button i belongs to choice i, because the labels were collected in the same order.
    for (int i = 0; i < headroom_->count(); ++i)
        headroom_->button(i)->setToolTip(headroomChoices()[static_cast<std::size_t>(i)].tooltip);
    row->addWidget(headroom_);
    headroom->addLayout(row);
    headroomStatus_ = makeLabel(QString(), textFont(9), colour::secondary);
    headroomStatus_->setObjectName(QStringLiteral("headroom-status"));
    headroomStatus_->setAlignment(Qt::AlignRight);
    headroom->addWidget(headroomStatus_);
    layout->addLayout(headroom);

    export_ = new SplitButton(SplitButton::Kind::Primary, shown(texts::exportWavCaption()), profileEntries(), popups, this);
    export_->mainPart()->setObjectName(QStringLiteral("export"));
    export_->arrow()->setObjectName(QStringLiteral("export-profile"));
    export_->arrow()->setToolTip(shown(texts::chooseTargetDaw()));
    export_->arrow()->setAccessibleName(shown(texts::chooseTargetDaw()));
    export_->setMinimumWidth(220);
    // Nothing can be exported until showView has received a view that enables it.
    export_->setPartsEnabled(false);
    layout->addWidget(export_, 0, Qt::AlignVCenter);

    connect(export_, &SplitButton::triggered, this, &ExportPanel::exportRequested);
    connect(export_, &SplitButton::chosen, this, &ExportPanel::profileChosen);
    connect(headroom_, &Segmented::clicked, this,
            [this](int index) { emit headroomChosen(headroomChoices()[static_cast<std::size_t>(index)].db); });
}

// The cast holds because the constructor puts nothing but an ElidedLabel into fileName_. Unchanged
// texts are not set again.
void ExportPanel::showView(const ExportPanelView& view, const QString& profile) {
    // The full name is the tooltip; the label may show it cut short.
    if (fileName_->toolTip() != view.fileName) static_cast<ElidedLabel*>(fileName_)->setFullText(view.fileName);
    headroom_->setPressed(view.headroomIndex);
    if (headroomStatus_->text() != view.headroomStatus) headroomStatus_->setText(view.headroomStatus);
    export_->setPartsEnabled(view.single.enabled);
    export_->setSubLabel(view.single.profileLabel);
    export_->setMainToolTip(view.single.tooltip);
    export_->setActive(profile);
}

}  // namespace korvani
