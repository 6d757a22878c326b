// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QStringList>

namespace korvani {

// Archive entry names in item order: a name already taken by an earlier entry gets
// "_2", "_3", … before its final ".wav" (the counter starts at 2 for every item).
QStringList uniqueEntryNames(const QStringList& names);

}  // namespace korvani
