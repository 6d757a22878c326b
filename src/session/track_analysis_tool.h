// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QJsonObject>
#include <QJsonValue>

namespace korvani {

class Session;

// The description under which the read-only tool "read_track_analysis" is offered to an
// assistant model where the host has a tool registry.
QJsonObject readTrackAnalysisTool();

// Runs the tool: `input` must be an object without keys (an absent input, undefined or
// null, is refused like any parameter). Lists every track in order; reads only.
Result<QJsonObject> readTrackAnalysis(const Session& session, const QJsonValue& input);

}  // namespace korvani
