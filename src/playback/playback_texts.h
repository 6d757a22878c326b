// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// Why the audio output could not play, German; they follow "Wiedergabe nicht möglich: " in
// the notice and are also the identities the translation layer looks up. What the device
// library says itself is shown as it is.
namespace korvani::texts {

inline QString noAudioOutput() { return QStringLiteral("keine Audioausgabe"); }
inline QString noAudioOutputDevice() { return QStringLiteral("kein Audioausgabegerät"); }
inline QString noStereoOutputDevice() { return QStringLiteral("kein Stereo-Audioausgabegerät"); }
inline QString outputRefusedRate() { return QStringLiteral("die Audioausgabe unterstützt diese Samplerate nicht"); }
inline QString outputDidNotStart() { return QStringLiteral("die Audioausgabe ist nicht gestartet"); }
inline QString outputClosed() { return QStringLiteral("die Audioausgabe ist geschlossen"); }
inline QString outputNotResponding() { return QStringLiteral("die Audioausgabe antwortet nicht"); }
inline QString tooManySources() { return QStringLiteral("zu viele Quellen spielen gleichzeitig"); }
inline QString noAudioToPlay() { return QStringLiteral("kein Audio zum Abspielen"); }
inline QString resamplerNotReady() { return QStringLiteral("die Umrechnung der Samplerate ist nicht möglich"); }

}  // namespace korvani::texts
