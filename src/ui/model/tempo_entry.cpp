// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/tempo_entry.h"

#include <QLocale>

namespace korvani {

// Turns typing in the tempo field into a value per keystroke and one completion per entry. type()
// reports the value and restarts the pause; finish() ends the entry, whether called directly or by
// the timer.
double parseTempo(const QString& text) {
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

TempoEntry::TempoEntry(std::chrono::milliseconds pause, QObject* parent) : QObject(parent) {
    pause_.setSingleShot(true);
    pause_.setInterval(pause);
    connect(&pause_, &QTimer::timeout, this, &TempoEntry::finish);
}

void TempoEntry::type(const QString& trackId, const QString& text) {
    // A value left unfinished on another track is finished there first.
    if (pending() && pendingTrack_ != trackId) finish();
    pendingTrack_ = trackId;
    // Starting a running timer begins its interval anew, so only a full pause after the last
    // keystroke finishes the entry.
    pause_.start();
    emit stored(parseTempo(text));
}

void TempoEntry::finish() {
    pause_.stop();
    if (!pending()) return;
    const QString track = pendingTrack_;
    // Cleared before the signal, so a slot that calls finish() again finds nothing pending.
    pendingTrack_.clear();
    emit finished(track);
}

}  // namespace korvani
