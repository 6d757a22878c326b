// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/sample_zero_controls.h"

#include "session/track.h"
#include "ui/controls/button.h"
#include "ui/controls/segmented.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/sample_zero_texts.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QHBoxLayout>

namespace korvani {

// Lays out the caption, one toggle for each entry of thresholdChoices() and the apply button, and
// turns clicks into threshold values. A toggle's index is also its index in thresholdChoices(), so
// both click handlers look the value up there. A toggle click marks the toggle before it emits
// thresholdChosen; the apply button reads the marked toggle and emits applyRequested. showTrack()
// sets the mark from the track it is given.
SampleZeroControls::SampleZeroControls(QWidget* parent) : QWidget(parent) {
    using namespace theme;
    QStringList labels;
    for (const ThresholdChoice& choice : thresholdChoices()) labels << choice.buttonText;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(shown(texts::thresholdCaption()), captionFont(0.14), colour::caption));
    thresholds_ = new Segmented(labels, 42, 10, this);
    thresholds_->setObjectName(QStringLiteral("threshold"));
    thresholds_->setAccessibleName(shown(texts::thresholdGroup()));
    for (int i = 0; i < thresholds_->count(); ++i)
        thresholds_->button(i)->setToolTip(thresholdChoices()[static_cast<std::size_t>(i)].label);
    layout->addWidget(thresholds_);
    apply_ = new Button(Button::Kind::Icon, QStringLiteral("check"), QString(), this);
    apply_->setObjectName(QStringLiteral("auto-trim"));
    apply_->setExtent(32);
    apply_->setToolTip(shown(texts::reanalyzeSampleZero()));
    apply_->setAccessibleName(shown(texts::reanalyzeSampleZero()));
    layout->addWidget(apply_);

    connect(thresholds_, &Segmented::clicked, this, [this](int index) {
        thresholds_->setPressed(index);
        emit thresholdChosen(thresholdChoices()[static_cast<std::size_t>(index)].db);
    });
    connect(apply_, &QAbstractButton::clicked, this, [this] {
        // With no toggle pressed, pressed() is negative and cannot index the choices, so the
        // second choice, index 1, is sent instead.
        const int index = thresholds_->pressed() < 0 ? 1 : thresholds_->pressed();
        emit applyRequested(thresholdChoices()[static_cast<std::size_t>(index)].db);
    });
}

void SampleZeroControls::showTrack(const Track& track) {
    const auto& choices = thresholdChoices();
    int index = -1;
    // The match is exact: a threshold that differs even slightly from the choices leaves index at
    // -1, so no toggle claims a value the track does not have.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].db == track.threshold) index = static_cast<int>(i);
    thresholds_->setPressed(index);
}

}  // namespace korvani
