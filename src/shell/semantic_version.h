// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvani {

struct SemanticVersion {
    quint64 major = 0, minor = 0, patch = 0;
    QStringList preRelease;   // dot-separated identifiers after '-'
    QString build;            // after '+', ignored in comparisons
};

// Strict SemVer 2.0.0 (no leading zeros in numeric parts, non-empty identifiers); none when malformed.
std::optional<SemanticVersion> parseSemanticVersion(const QString& text);

// <0, 0, >0 by SemVer precedence: a pre-release is lower than its release, identifiers compared
// numerically when both numeric, numeric below alphanumeric, a longer list wins when all equal.
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace korvani
