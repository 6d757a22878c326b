// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <span>

namespace korvani {

// The target DAW of an export: decides the "acid" chunk and the DAW named in the comment
// chunk, never the file name or the audio.
struct ExportProfile {
    QString id;
    QString label;        // the same in both languages
    QString description;  // German; the translation layer gives the English form
};

inline const QString kExportProfileKey = QStringLiteral("kvn-export-profile");
inline const QString kDefaultExportProfile = QStringLiteral("universal");

// The nine profiles in menu order.
std::span<const ExportProfile> exportProfiles();
bool isExportProfile(const QString& id);
// The profile with `id`; universal for an unknown id.
const ExportProfile& exportProfile(const QString& id);

// Headroom values the selector offers: 0 (off), -6 and -8 dB.
double headroomSetting(double value);  // anything else gives 0
// The status line under the headroom selector.
QString headroomStatus(double headroom);

}  // namespace korvani
