// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/transport_controls.h"

#include "playback/metronome.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/icon.h"
#include "ui/controls/slider.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/focus_rules.h"
#include "ui/model/model_texts.h"
#include "ui/theme/theme.h"
#include "ui/window/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

namespace korvani {

using namespace theme;

// Paints the round transport buttons and sets them in a row with a mixer of two volume sliders.
// State comes in through TransportControls::show(), which copies a TransportView into the widgets;
// clicks and slider moves go out as signals. A click does not change the icon or the toggle state
// here, so the buttons follow only when the next view arrives. The sliders count from 0 to 100,
// while the mix signals carry the same value divided by 100.
RoundButton::RoundButton(Kind kind, const QString& icon, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), icon_(icon) {
    accessibility::setRole(this, QAccessible::Button);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(focusPolicyFor(FocusRole::Button));
    setAttribute(Qt::WA_Hover);
    setProperty("kvnRadius", size::transportButton / 2);
    setFixedSize(sizeHint());
}

void RoundButton::setIconName(const QString& icon) {
    // show() passes the icon with each view, so an unchanged name must not cost a repaint.
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

QSize RoundButton::sizeHint() const { return {size::transportButton, size::transportButton}; }

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(size::disabledButtonOpacity);
    // Only a Toggle can be on; a Play button shows its state through its icon and ignores the
    // pressed state.
    const bool on = kind_ == Kind::Toggle && accessibility::state(this, accessibility::State::Pressed);
    QRgb surface = kind_ == Kind::Play ? colour::playSurface : on ? colour::metronomeOnSurface : colour::metronomeSurface;
    const QRgb border = kind_ == Kind::Play ? colour::playBorder : on ? colour::metronomeOnBorder : colour::metronomeBorder;
    const QRgb ink = kind_ == Kind::Play ? colour::playIcon : on ? colour::accent : colour::metronomeIcon;
    // Hover recolours the play button and a toggle that is off. A toggle that is on keeps its own
    // surface, so pointing at it does not hide that it is on.
    if (isEnabled() && underMouse() && !on) surface = colour::controlSurfaceHover;
    QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The icon is placed by the same rectangle, so circle and icon sink together by one pixel
    // while the button is held.
    if (isDown()) face.translate(0, 1);
    painter.setPen(QPen(rgb(border), 1));
    painter.setBrush(rgb(surface));
    painter.drawEllipse(face);
    paintIcon(painter, face, icon_, size::transportIcon, rgb(ink), IconStyle::Filled);
}

TransportControls::TransportControls(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    play_ = new RoundButton(RoundButton::Kind::Play, QStringLiteral("play_arrow"), this);
    play_->setObjectName(QStringLiteral("play"));
    play_->setAccessibleName(shown(texts::playFromCut()));
    metronome_ = new RoundButton(RoundButton::Kind::Toggle, QStringLiteral("music_note"), this);
    metronome_->setObjectName(QStringLiteral("metronome"));
    metronome_->setAccessibleName(shown(texts::metronome()));
    metronome_->setToolTip(shown(texts::metronomeTip()));
    // Gives the toggle a definite starting state, which show() compares with before it writes.
    accessibility::setState(metronome_, accessibility::State::Pressed, false);
    layout->addWidget(play_);
    layout->addWidget(metronome_);

    mixer_ = new QWidget(this);
    mixer_->setObjectName(QStringLiteral("transport-mix"));
    auto* mixLayout = new QHBoxLayout(mixer_);
    // The layout must exist before the addMixSlider() calls below, which fetch it from mixer_.
    mixLayout->setContentsMargins(8, 0, 0, 0);
    mixLayout->setSpacing(8);
    audio_ = addMixSlider(shown(texts::audioCaption()), "audio-volume", shown(texts::audioVolumeTip()), shown(texts::audioVolumeName()),
                          &audioValue_);
    mixLayout->addSpacing(8);
    click_ = addMixSlider(shown(texts::clickCaption()), "metronome-volume", shown(texts::clickVolumeTip()), shown(texts::clickVolumeName()),
                          &clickValue_);
    // Stays hidden until a view sets mixerVisible.
    mixer_->hide();
    layout->addWidget(mixer_);

    connect(play_, &QAbstractButton::clicked, this, &TransportControls::playPressed);
    connect(metronome_, &QAbstractButton::clicked, this, &TransportControls::metronomePressed);
    // Dividing by 100.0 keeps the fraction: 75 becomes 0.75, where integer division would give 0.
    // valueChanged also fires for values set by code, which is why show() blocks it.
    connect(audio_, &QSlider::valueChanged, this, [this](int value) { emit audioMixChanged(value / 100.0); });
    connect(click_, &QSlider::valueChanged, this, [this](int value) { emit clickMixChanged(value / 100.0); });
    // A reset sends the default mix without moving the slider in this handler; show() sets the
    // position from the view.
    connect(audio_, &Slider::resetRequested, this, [this] { emit audioMixChanged(kDefaultAudioMix); });
    connect(click_, &Slider::resetRequested, this, [this] { emit clickMixChanged(kDefaultClickMix); });
}

// Appends caption, slider and value label to the mixer, so the order of the calls is the order on
// screen. The slider is returned and the label handed back through value, which must not be null.
// The label's object name is the slider's plus "-value", and it is at least as wide as "100%", so
// the row does not shift between 9% and 100%.
Slider* TransportControls::addMixSlider(const QString& caption, const char* name, const QString& tip,
                                        const QString& accessibleName, QLabel** value) {
    auto* layout = static_cast<QHBoxLayout*>(mixer_->layout());
    layout->addWidget(makeLabel(caption, captionFont(0.12), colour::caption));
    auto* slider = new Slider(Qt::Horizontal, 0, 100, mixer_);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setLength(size::mixerSlider);
    slider->setToolTip(tip);
    slider->setAccessibleName(accessibleName);
    layout->addWidget(slider);
    *value = makeLabel(QString(), numberFont(size::sliderValueText, Weight::Bold), colour::sliderValue);
    (*value)->setObjectName(QString::fromLatin1(name) + QStringLiteral("-value"));
    (*value)->setMinimumWidth(QFontMetrics((*value)->font()).horizontalAdvance(QStringLiteral("100%")));
    layout->addWidget(*value);
    return slider;
}

void TransportControls::show(const TransportView& view) {
    play_->setEnabled(view.playEnabled);
    play_->setIconName(view.playIcon);
    if (play_->accessibleName() != view.playName) play_->setAccessibleName(view.playName);
    metronome_->setEnabled(view.metronomeEnabled);
    // The state is written only when it differs from the view, so repeated views with the same
    // setting leave the toggle alone.
    if (accessibility::state(metronome_, accessibility::State::Pressed) != view.metronomeOn) {
        accessibility::setState(metronome_, accessibility::State::Pressed, view.metronomeOn);
        metronome_->setIconName(QStringLiteral("music_note"));
        metronome_->update();
    }
    mixer_->setVisible(view.mixerVisible);
    {
        // Without the blockers, setValue() would emit valueChanged and the mix signals would
        // report a value that was merely being displayed as if the user had chosen it. They last
        // until the end of this block.
        const QSignalBlocker quietAudio(audio_);
        const QSignalBlocker quietClick(click_);
        // A slider being dragged is left where it is; a view that lags behind the pointer would
        // otherwise pull the handle back.
        if (!audio_->isSliderDown()) audio_->setValue(view.audioVolume);
        if (!click_->isSliderDown()) click_->setValue(view.clickVolume);
    }
    // Asked for explicitly, because whatever listens to valueChanged heard nothing while the
    // signals were blocked.
    audio_->update();
    click_->update();
    // The texts follow the view even during a drag, when the slider positions are not touched.
    audioValue_->setText(view.audioText);
    clickValue_->setText(view.clickText);
}

}  // namespace korvani
