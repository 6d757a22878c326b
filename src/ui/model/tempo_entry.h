// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace korvani {

// The pause in typing after which a typed tempo counts as finished.
inline constexpr std::chrono::milliseconds kTempoPause{500};

// The number a typed tempo reads as: "," and "." are both the decimal sign, in either
// language ("128,5" and "128.5" are 128.5); 0 when the text is empty or not a number.
double parseTempo(const QString& text);

// The tempo field's typing. Every keystroke's value is stored at once (`stored`), as typed;
// what acts on the tempo as a whole (fitting a loop again with its notice, ending a preview,
// switching off a metronome that has no valid tempo) waits for the value the user has
// finished: Enter, the focus leaving the field, or a pause in typing (`finished`, once per
// finished value, for the track it was typed for).
class TempoEntry : public QObject {
    Q_OBJECT

public:
    explicit TempoEntry(std::chrono::milliseconds pause = kTempoPause, QObject* parent = nullptr);

    void type(const QString& trackId, const QString& text);
    // Enter or the focus leaving the field.
    void finish();
    bool pending() const { return !pendingTrack_.isEmpty(); }

signals:
    void stored(double bpm);
    void finished(const QString& trackId);

private:
    QTimer pause_;
    QString pendingTrack_;
};

}  // namespace korvani
