// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

// The texts of the audio operations and the export profiles, German; they are also the
// identities the translation layer looks up.
namespace korvani::texts {

inline QString notAnMp3() { return QStringLiteral("Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen."); }

// Encoding a WAV
inline QString monoOrStereoOnly() { return QStringLiteral("Nur Mono oder Stereo wird unterstützt."); }
inline QString invalidCutPoint() { return QStringLiteral("Ungültiger Schnittpunkt."); }
inline QString channelLengthsDiffer() { return QStringLiteral("Audiokanäle haben unterschiedliche Längen."); }
inline QString invalidHeadroom() { return QStringLiteral("Ungültiger Headroom-Wert."); }
inline QString wavTooLarge() { return QStringLiteral("Die WAV ist zu groß."); }
inline QString headroomWouldSilence() {
    return QStringLiteral("Headroom würde den Track stumm machen: ein einzelner Ausreißer überragt alles andere. "
                          "Ohne Headroom exportieren.");
}

// What each export profile writes
inline QString profileUniversal() { return QStringLiteral("ACID-Tempo + WAV-Info + BPM/Key im Dateinamen"); }
inline QString profileStudioOne() { return QStringLiteral("Tempo-Metadaten + BPM/Key im Dateinamen"); }
inline QString profileCubase() { return QStringLiteral("ACID-WAV · Musical-Mode-kompatibel"); }
inline QString profileFlStudio() { return QStringLiteral("WAV-Tempo-Metadaten + Dateiname"); }
inline QString profileProTools() { return QStringLiteral("ACID-WAV · Elastic-Audio-kompatibel"); }
inline QString profileBitwig() { return QStringLiteral("Embedded Tempo + Dateiname als Fallback"); }
inline QString profileReaper() { return QStringLiteral("ACID-WAV · eingebettete Tempo-Info"); }
inline QString profileAbleton() { return QStringLiteral("BPM/Key im Dateinamen · Live ignoriert ACID-Tags"); }
inline QString profileLogic() { return QStringLiteral("WAV für Smart Tempo · kein Apple-Loop-Container"); }

// Headroom status; the number keeps the ordinary hyphen-minus.
inline QString headroomUnchanged() { return QStringLiteral("Unverändert"); }
// Written with the minus sign (U+2212) of the buttons, so the English interface translates it.
inline QString headroomPeak(int db) {
    return (db < 0 ? QStringLiteral("Peak max. −%1 dBFS · nur Absenkung").arg(-db)
                   : QStringLiteral("Peak max. %1 dBFS · nur Absenkung").arg(db));
}

}  // namespace korvani::texts
