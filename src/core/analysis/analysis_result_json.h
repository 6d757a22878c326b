// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"
#include "core/analysis/analysis_result.h"

#include <QJsonObject>

namespace korvani {

// The analysis record as a JSON object with the record's own field names (the analysis
// job's "result" message and the read-only track tool use it).
//
// - An absent optional field is left out; reading a missing optional field gives none.
//   A missing required field reads as its zero value (0, false, empty), as the record's
//   readers treat absent numbers as 0.
// - JSON has no infinities: +infinity and −infinity are written as the strings "Infinity"
//   and "-Infinity" and read back as infinities (tempoDifference, the grid errors).
// - NaN is written as the string "NaN" and read back as NaN, so a record survives the round
//   trip unchanged; the record's producers do not emit NaN themselves.
// - tuningSpreadCents "none" is JSON null (in the record and in each tonal segment).
// - A field of the wrong type (text where a number belongs, a fractional count, ...)
//   fails the whole read with a message naming the field.
QJsonObject toJson(const AnalysisResult& result);
Result<AnalysisResult> analysisResultFromJson(const QJsonObject& object);

}  // namespace korvani
