// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/analysis/analysis_result.h"

#include <QString>

#include <variant>

namespace korvani {

// The key cross-check's answer: status "ok" with `key`, "unknown" with an empty key,
// "error" with `error`, or "unavailable" when there was no answer at all.
struct KeyCrossCheckAnswer {
    QString status;
    QString key;
    QString error;

    friend bool operator==(const KeyCrossCheckAnswer&, const KeyCrossCheckAnswer&) = default;
};

// What the merge accepts from the cross-check: nothing, a plain key text (empty for no
// key), or the answer record.
using KeyCrossCheck = std::variant<std::monostate, QString, KeyCrossCheckAnswer>;

// The analysis job's record (`primary`) with the cross-check's key added: essentiaKey,
// keyFinderKey/Status/Error, keyConsensus, keyConflict; `key` canonical; the cross-check's
// key appended to `alternatives` when there is room (at most 3, never `key`).
AnalysisResult mergeKeyAnalysis(const AnalysisResult& primary, const KeyCrossCheck& secondary);

}  // namespace korvani
