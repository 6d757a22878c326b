// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QColor>

namespace korvani::theme {

inline QColor accent() { return QColor(0xc5, 0xf4, 0x67); }

}  // namespace korvani::theme
