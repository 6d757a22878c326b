// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/analysis_cards.h"

#include "core/analysis/tuning.h"
#include "core/base/rounding.h"
#include "session/track.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/frames.h"
#include "ui/controls/meter.h"
#include "ui/controls/segmented.h"
#include "ui/controls/select.h"
#include "ui/controls/select_source.h"
#include "ui/controls/widgets.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/confidence.h"
#include "ui/model/key_details.h"
#include "ui/model/key_notation_choice.h"
#include "ui/model/tempo_factors.h"
#include "ui/model/model_texts.h"
#include "ui/model/tempo_entry.h"
#include "ui/theme/theme.h"
#include "ui/window/key_details_panel.h"
#include "ui/window/window_texts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace korvani {

namespace {

// Builds a tempo card and a key card side by side with a note line below, and keeps them in step
// with a track. A refresh runs down a chain: showTrack() settles the tempo text, showEdit() sets
// the key, the pressed notation and what may be edited, and showDisplay() fills in statuses,
// meters, fine tempo, tuning and note. The user's actions leave as signals and the track is never
// changed here, so a listener has to apply them and ask for a refresh. Button handlers keep
// pointers into the factor and notation tables, which must outlive the cards.
QFont valueFont() {
    QFont font = theme::numberFont(33, theme::Weight::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    return font;
}

QString tempoText(double bpm) { return bpm == 0.0 ? QString() : formatTwoDecimals(bpm); }

}  // namespace

// No validator or input mask is set, so half-typed or meaningless text goes out as it stands and
// the receiver has to parse it.
BpmField::BpmField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("bpm"));
    setFont(valueFont());
    setFrame(false);
    setAcceptDrops(false);  // files dropped here are the window's business, not text
    setMinimumWidth(120);
    // Colours with transparency are written as #AARRGGBB through HexArgb; the plain name() would
    // drop their alpha.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1;"
                                 " selection-background-color: %2; selection-color: %3; }"
                                 "QLineEdit:disabled { color: %4; }")
                      .arg(theme::rgb(theme::colour::text).name(),
                           theme::withAlpha(theme::colour::accent, 0.21).name(QColor::HexArgb),
                           theme::rgb(theme::colour::selectionText).name(),
                           theme::withAlpha(theme::colour::text, theme::size::disabledFieldOpacity).name(QColor::HexArgb)));
    // textEdited fires for the user's typing only, never for setText.
    connect(this, &QLineEdit::textEdited, this, &BpmField::typed);
}

// setText() moves the cursor to the end and clears the undo history, which would disturb someone
// typing, so an equal number leaves the field alone. `force` is needed on a change of track: with
// two tracks at the same tempo, the half-typed text of the first would otherwise stay for the
// second.
void BpmField::showValue(double bpm, bool force) {
    if (!force && parseTempo(text()) == bpm) return;
    setText(tempoText(bpm));
}

namespace {

// "Bitte wählen", then the 24 keys, C Major, C Minor, C# Major … B Minor, shown in `spelling`.
QList<SelectOption> keyOptions(KeyNotation spelling) {
    // The empty entry must stay at index 0, because labelKeys() starts relabelling at 1.
    QList<SelectOption> options{{QString(), shown(texts::chooseKey()), false}};
    // The value is the key's name from allKeyNames() and only the label follows the spelling, so
    // changing notation leaves the values untouched.
    for (const QString& key : allKeyNames()) options.append({key, displayKey(key, spelling), false});
    return options;
}

}  // namespace

// Creates the widgets and connections once; later refreshes change only their contents and
// visibility. The meters, the fine tempo button and the tuning start hidden, as there is no track
// to describe yet.
AnalysisCards::AnalysisCards(PopupManager* popups, QWidget* parent) : QWidget(parent) {
    using namespace theme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);

    // Tempo card.
    auto* tempo = new CardFrame(theme::colour::card, theme::colour::cardBorder, theme::size::cardRadius, this);
    tempo->setObjectName(QStringLiteral("tempo-card"));
    auto* tempoLayout = new QVBoxLayout(tempo);
    tempoLayout->setContentsMargins(20, 16, 20, 16);
    tempoLayout->setSpacing(6);
    tempoLayout->addWidget(makeLabel(shown(texts::tempoCaption()), fieldLabelFont(), colour::caption));
    auto* tempoRow = new QHBoxLayout;
    bpm_ = new BpmField(tempo);
    bpm_->setAccessibleName(shown(texts::tempoCaption()));  // the caption above it, read out with it
    tempoRow->addWidget(bpm_, 1);
    // The factor buttons are drawn from the table; the first group keeps the ½ ×2 pair's id.
    const auto& factors = tempoFactors();
    // A factor belongs to the group whose position equals its `group` number, so one numbered past
    // the end of tempoFactorGroups() gets no button. Labels and rows are filled together, which
    // makes button i stand for rows[i].
    for (std::size_t g = 0; g < korvani::tempoFactorGroups().size(); ++g) {
        QStringList labels;
        std::vector<const TempoFactor*> rows;
        for (const TempoFactor& factor : factors) {
            if (factor.group != static_cast<int>(g)) continue;
            labels << factor.label;
            rows.push_back(&factor);
        }
        auto* group = new Segmented(labels, 34, 11, tempo);
        group->setObjectName(g == 0 ? QStringLiteral("tempo-multiply") : QStringLiteral("tempo-thirds"));
        group->setAccessibleName(shown(korvani::tempoFactorGroups()[g]()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            group->button(static_cast<int>(i))->setObjectName(QString::fromLatin1(rows[i]->id));
            group->button(static_cast<int>(i))->setToolTip(shown(rows[i]->tooltip()));
        }
        // `rows` is captured by value because the vector ends with this pass of the loop. The
        // numerator and denominator go out separately, leaving the division to the receiver.
        connect(group, &Segmented::clicked, this, [this, rows](int index) {
            const TempoFactor& factor = *rows.at(static_cast<std::size_t>(index));
            emit multiplyBpm(factor.numerator, factor.denominator);
        });
        tempoRow->addWidget(group, 0, Qt::AlignVCenter);
        factorGroups_.push_back(group);
    }
    tempoLayout->addLayout(tempoRow);
    auto* tempoStatusRow = new QHBoxLayout;
    tempoStatusRow->setSpacing(10);
    tempoStatus_ = makeLabel(QString(), textFont(12), colour::secondary);
    tempoStatus_->setObjectName(QStringLiteral("tempo-status"));
    tempoStatus_->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // its hint shows on hover
    tempoMeter_ = new Meter(tempo);
    tempoMeter_->setObjectName(QStringLiteral("tempo-confidence"));
    tempoMeter_->setAccessibleName(shown(texts::bpmConfidence()));
    tempoMeter_->setFixedWidth(120);
    tempoMeter_->hide();
    fineTempo_ = new Button(Button::Kind::Secondary, QString(), QString(), tempo);
    fineTempo_->setObjectName(QStringLiteral("tempo-fine"));
    fineTempo_->setExtent(24);
    fineTempo_->setTextPixelSize(12);
    fineTempo_->setToolTip(shown(texts::fineMeasurementTip()));
    fineTempo_->hide();
    // The tempo is read at the moment of the click, so this one connection serves whichever track
    // was shown last. It is 0 while no fine tempo is offered, and the click is then ignored.
    connect(fineTempo_, &QAbstractButton::clicked, this, [this] {
        if (fineTempoBpm_ > 0) emit fineTempoChosen(fineTempoBpm_);
    });
    tempoStatusRow->addWidget(tempoStatus_);
    tempoStatusRow->addWidget(tempoMeter_, 0, Qt::AlignVCenter);
    tempoStatusRow->addWidget(fineTempo_, 0, Qt::AlignVCenter);
    tempoStatusRow->addStretch(1);
    tempoLayout->addLayout(tempoStatusRow);
    // Typing is reported on each keystroke with its text. The finished signal comes with Return or
    // when the field loses focus, and carries no text.
    connect(bpm_, &BpmField::typed, this, &AnalysisCards::bpmTyped);
    connect(bpm_, &QLineEdit::editingFinished, this, &AnalysisCards::bpmFinished);

    // Key card: the drawn drop-down, the info button after the key name, the spelling switch.
    auto* key = new CardFrame(theme::colour::card, theme::colour::cardBorder, theme::size::cardRadius, this);
    key->setObjectName(QStringLiteral("key-card"));
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->setContentsMargins(20, 16, 20, 16);
    keyLayout->setSpacing(6);
    keyLayout->addWidget(makeLabel(shown(texts::keyCaption()), fieldLabelFont(), colour::caption));
    auto* keyRow = new QHBoxLayout;
    keySource_ = new SelectSource(this);
    // This spelling must match the starting value of labelled_. Otherwise labelKeys() would take
    // the list as already labelled and return early.
    keySource_->setOptions(keyOptions(KeyNotation::Sharp));
    keySelect_ = new Select(keySource_, popups, Select::Style::Card, key);
    keySelect_->setObjectName(QStringLiteral("key"));
    keySelect_->setListAnchor(key);
    keyRow->addWidget(keySelect_, 0);
    keyRow->addStretch(1);
    connect(keySource_, &SelectSource::changed, this, &AnalysisCards::keyChosen);
    keyDetails_ = new KeyDetailsPopover(keySelect_, popups, key);
    // The notation buttons are drawn from the table: ♯ ♭, then the wheel codes.
    for (std::size_t g = 0; g < korvani::notationGroups().size(); ++g) {
        QStringList labels;
        std::vector<const NotationButton*> rows;
        for (const NotationButton& button : notationButtons()) {
            if (button.group != static_cast<int>(g)) continue;
            labels << button.label;
            rows.push_back(&button);
        }
        auto* group = new Segmented(labels, 34, g == 0 ? 14 : 11, key);
        group->setObjectName(g == 0 ? QStringLiteral("key-spelling") : QStringLiteral("key-codes"));
        group->setAccessibleName(shown(korvani::notationGroups()[g]()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            group->button(static_cast<int>(i))->setObjectName(QString::fromLatin1(rows[i]->id));
            group->button(static_cast<int>(i))->setToolTip(shown(rows[i]->tooltip()));
        }
        connect(group, &Segmented::clicked, this,
                [this, rows](int index) { emit spellingChosen(rows.at(static_cast<std::size_t>(index))->notation); });
        keyRow->addWidget(group, 0, Qt::AlignVCenter);
        // The rows are kept beside the control because showEdit() has to find the button for the
        // current notation. Tempo factors act once and show no pressed state, so only their
        // controls are stored.
        notationGroups_.push_back({group, rows});
    }
    keyLayout->addLayout(keyRow);
    auto* keyStatusRow = new QHBoxLayout;
    keyStatusRow->setSpacing(10);
    keyStatus_ = makeLabel(QString(), textFont(12), colour::secondary);
    keyStatus_->setObjectName(QStringLiteral("key-status"));
    keyMeter_ = new Meter(key);
    keyMeter_->setObjectName(QStringLiteral("key-confidence"));
    keyMeter_->setAccessibleName(shown(texts::keyConfidence()));
    keyMeter_->setFixedWidth(120);
    keyMeter_->hide();
    tuning_ = makeLabel(QString(), numberFont(11), colour::secondary);
    tuning_->setObjectName(QStringLiteral("key-tuning"));
    tuning_->setToolTip(shown(texts::measuredTuning()));
    tuning_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    tuning_->hide();
    keyStatusRow->addWidget(keyStatus_);
    keyStatusRow->addWidget(keyMeter_, 0, Qt::AlignVCenter);
    keyStatusRow->addWidget(tuning_);
    keyStatusRow->addStretch(1);
    keyLayout->addLayout(keyStatusRow);

    cards->addWidget(tempo, 1);
    cards->addWidget(key, 1);
    layout->addLayout(cards);
    note_ = makeLabel(QString(), textFont(12), colour::secondary);
    note_->setObjectName(QStringLiteral("analysis-note"));
    note_->setWordWrap(true);
    // Its line is kept while there is no note, so the editor below does not jump between
    // tracks with and without one.
    note_->setMinimumHeight(QFontMetrics(note_->font()).lineSpacing());
    layout->addWidget(note_);
}

void AnalysisCards::labelKeys(KeyNotation spelling) {
    // Each refresh passes through here, so an unchanged spelling returns before any label is
    // rebuilt.
    if (spelling == labelled_) return;
    // The 24 keys are relabelled; the empty entry keeps "Bitte wählen".
    const QList<SelectOption> options = keyOptions(spelling);
    // Only texts are replaced, matched by position. This relies on keyOptions() listing the keys
    // in the same order for every spelling.
    for (qsizetype i = 1; i < options.size(); ++i) keySource_->setOptionText(i, options[i].text);
    labelled_ = spelling;
}

// `trackChanged` is passed on as `force`: a refresh of the same track spares text such as "128."
// while another track replaces it. The rest is refreshed in either case.
void AnalysisCards::showTrack(const Track& track, KeyNotation spelling, bool trackChanged) {
    bpm_->showValue(track.bpm, trackChanged);
    showEdit(track, spelling);
}

// The tempo text is left out on purpose, so an edit can be shown without touching what the user is
// typing. While the track is busy the tempo field, factors and key list are locked, but the
// notation buttons stay usable, since they change only how a key is written.
void AnalysisCards::showEdit(const Track& track, KeyNotation spelling) {
    const bool busy = isBusy(track);
    bpm_->setEnabled(!busy);
    for (Segmented* group : factorGroups_) group->setEnabled(!busy);
    for (const NotationGroup& group : notationGroups_) {
        // -1 means no button is pressed, which releases the group that does not hold the current
        // notation. With ♭ chosen, the spelling group gets 1 and the code group gets -1.
        int pressed = -1;
        for (std::size_t i = 0; i < group.rows.size(); ++i)
            if (group.rows[i]->notation == spelling) pressed = static_cast<int>(i);
        group.control->setPressed(pressed);
    }
    labelKeys(spelling);
    // The list's values are names from allKeyNames(), so the track's key is normalised before it
    // is selected.
    keySource_->setValue(normalizeKey(track.key));
    keySource_->setEnabled(!busy);
    showDisplay(track, spelling);
}

// Optional parts are switched on or off at each call, so nothing from the track shown before stays
// visible.
void AnalysisCards::showDisplay(const Track& track, KeyNotation spelling) {
    const std::optional<FineTempoChip> chip = korvani::fineTempoChip(track);
    // 0 marks that there is no fine tempo; the click handler tests for it.
    fineTempoBpm_ = chip ? chip->bpm : 0;
    // The text is set only when it differs, which spares the button needless updates on repeated
    // refreshes.
    if (chip && fineTempo_->text() != chip->text) fineTempo_->setText(chip->text);
    fineTempo_->setVisible(chip.has_value());
    const TrackAnalysisView view = trackAnalysisView(track);
    const AnalysisDisplay display = analysisDisplay(view);
    tempoStatus_->setText(display.tempoStatus);
    // Without a hint the tooltip is cleared, or the one from an earlier display would still appear
    // on hover.
    tempoStatus_->setToolTip(display.tempoHint.value_or(ShownText()));
    keyStatus_->setText(display.keyStatus);
    tempoMeter_->setVisible(display.tempoBar.has_value());
    if (display.tempoBar) {
        tempoMeter_->setValue(display.tempoBar->value);
        tempoMeter_->setLevel(display.tempoBar->level);
        tempoMeter_->setToolTip(display.tempoBar->title);
    }
    keyMeter_->setVisible(display.keyBar.has_value());
    // Hidden, the key meter keeps its first name; shown, it is named by its tier.
    const ConfidenceBar idle{0, QString(), shown(texts::keyConfidence()), {}};
    // `key` refers to one of two objects that live until the end of the method, so nothing is
    // copied and the lines below need no separate path for a missing bar.
    const ConfidenceBar& key = display.keyBar ? *display.keyBar : idle;
    if (display.keyBar) {
        keyMeter_->setValue(key.value);
        keyMeter_->setLevel(key.level);
    }
    // The accessible name doubles as a record of the title last applied. When a bar disappears,
    // the idle title differs from the tier's, so this branch runs once more, clears the tooltip
    // and restores the first name. Later refreshes without a bar skip it.
    if (keyMeter_->accessibleName() != key.title) {
        keyMeter_->setToolTip(display.keyBar ? key.title : ShownText());
        keyMeter_->setAccessibleName(key.title);
    }
    // The value text stands outside the check above because it can change while the title stays
    // the same. For a hidden meter it becomes empty.
    keyMeter_->setValueText(key.valueText);
    // 0 means there is no tuning to show. The busy test and the check for a result come first, so
    // the result is read only when there is one, and an older measurement is not shown while the
    // track is busy.
    const double tuning = !isBusy(track) && track.result ? practicalTuning(track.result->tuningFrequency) : 0.0;
    tuning_->setVisible(tuning > 0);
    if (tuning > 0) tuning_->setText(QStringLiteral("%1 Hz").arg(formatTwoDecimals(tuning)));
    // The details are refreshed even while the track is busy, with that state passed along.
    keyDetails_->show(korvani::keyDetails(track, isBusy(track), spelling));
    note_->setText(display.note);
}

}  // namespace korvani
