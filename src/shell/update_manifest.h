// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace korvani {

struct UpdateEntry {
    QUrl url;
    QString signature;
};

struct UpdatePlatformEntry {
    std::optional<QString> url;
    std::optional<QString> signature;
};

struct UpdateManifest {
    QString version;                          // required text
    std::optional<QString> notes;             // optional text
    std::optional<QString> pubDate;           // optional text ("pub_date")
    std::optional<std::vector<std::pair<QString, UpdatePlatformEntry>>> platforms;  // in document order
    UpdatePlatformEntry topLevel;             // top-level "url" / "signature"
};

// Rejects what is not a JSON object, a missing or non-text `version`, a field of the wrong JSON
// type (notes, pub_date, url, signature must be text; platforms an object of objects), and a
// manifest without `platforms` that lacks a top-level url or signature. Unknown fields are allowed.
Result<UpdateManifest> parseUpdateManifest(const QByteArray& json);

// The entry for the target: with `platforms`, the first of the candidate keys (here only the
// target itself) whose entry has both url and signature; without, the top-level pair.
// Fails with an English text naming the target ("platform linux-x86_64 was not found in platforms").
Result<UpdateEntry> findUpdateEntry(const UpdateManifest& manifest, const QString& target);

// "<os>-<arch>" of this build: "linux-x86_64" here (darwin/windows, aarch64 etc. by the compiler's macros).
QString updateTarget();

}  // namespace korvani
