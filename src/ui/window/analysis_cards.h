// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/key_names.h"
#include "ui/model/analysis_note.h"

#include <QLineEdit>
#include <QWidget>

#include <vector>

class QLabel;

namespace korvani {

class Button;
class KeyDetailsPopover;
class Meter;
class PopupManager;
class Segmented;
class Select;
class SelectSource;
struct NotationButton;
struct Track;

// The tempo field: a line edit, because a spin box rounds, clamps and swallows half-typed
// numbers ("128." must stay "128."). Only the user's typing reports a value; text set from
// code never does.
class BpmField : public QLineEdit {
    Q_OBJECT

public:
    explicit BpmField(QWidget* parent = nullptr);

    // Shows `bpm` with up to two decimals, empty for 0. Unless `force`, the text is left alone
    // while it already reads as that number, so a refresh after a keystroke keeps "128.".
    void showValue(double bpm, bool force);
signals:
    // The text after each keystroke of the user's (never for text set by the program).
    void typed(const QString& text);
};

// The two analysis cards (tempo; key) and the note under them. They draw the selected
// track's values and the analysis display; edits go out as signals.
class AnalysisCards : public QWidget {
    Q_OBJECT

public:
    AnalysisCards(PopupManager* popups, QWidget* parent = nullptr);
    // `trackChanged`: another track than last time, so the tempo text is rewritten.
    void showTrack(const Track& track, KeyNotation spelling, bool trackChanged);
    // Labels the key list's 24 keys in `spelling` (done by every refresh too).
    void labelKeys(KeyNotation spelling);
    // After a tempo or key edit: values, statuses and bars, without rewriting the field.
    void showEdit(const Track& track, KeyNotation spelling);

    BpmField* bpmField() const { return bpm_; }
    // One segmented control per group of tempoFactors(): ½ ×2, then ×2/3 ×3/2.
    const std::vector<Segmented*>& tempoFactorGroups() const { return factorGroups_; }
    // ♯ ♭ (`key-spelling`), then the wheel codes (`key-codes`).
    Segmented* notationGroup(int index) const { return notationGroups_.at(static_cast<std::size_t>(index)).control; }
    Button* fineTempoChip() const { return fineTempo_; }
    Select* keySelect() const { return keySelect_; }
    SelectSource* keySource() const { return keySource_; }
    KeyDetailsPopover* keyDetails() const { return keyDetails_; }

signals:
    void bpmTyped(const QString& text);
    void bpmFinished();
    void multiplyBpm(double numerator, double denominator);
    void spellingChosen(KeyNotation spelling);
    void fineTempoChosen(double bpm);
    void keyChosen(const QString& key);

private:
    void showDisplay(const Track& track, KeyNotation spelling);

    BpmField* bpm_;
    std::vector<Segmented*> factorGroups_;
    QLabel* tempoStatus_;
    Meter* tempoMeter_;
    SelectSource* keySource_;
    Select* keySelect_;
    KeyNotation labelled_ = KeyNotation::Sharp;
    struct NotationGroup {
        Segmented* control;
        std::vector<const NotationButton*> rows;
    };
    std::vector<NotationGroup> notationGroups_;
    Button* fineTempo_;
    double fineTempoBpm_ = 0;
    QLabel* keyStatus_;
    Meter* keyMeter_;
    QLabel* tuning_;
    KeyDetailsPopover* keyDetails_;
    QLabel* note_;
};

}  // namespace korvani
