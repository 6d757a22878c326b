#pragma once

#include <QString>

namespace korvani {

// Whether a language text means German: "de", or "de-…"/"de_…", trimmed and in any ASCII
// letter case. Chooses the language of the shell's dialogs and failure texts.
bool isGerman(const QString& language);

}  // namespace korvani
