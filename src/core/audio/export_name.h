// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

namespace korvani {

// "<base>_<key>_<bpm>BPM.wav": the source name without its audio extension, made safe
// as a file name (at most 130 UTF-16 units, "Track" when nothing is left), the key with
// "-" for spaces and "sharp" for "#", the tempo with up to two decimals.
QString exportName(const QString& sourceName, const QString& key, double bpm);

}  // namespace korvani
