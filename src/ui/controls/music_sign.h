// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvani {

// The sharp and flat signs drawn as shapes: Inter has no glyphs for them, and the fallback
// fonts draw them small and thin beside our type. `sign` is "♯" or "♭"; false for any other
// text, which the caller then draws itself.
bool paintMusicSign(QPainter& painter, const QRectF& box, const QString& sign, int pixelSize, const QColor& colour);

}  // namespace korvani
