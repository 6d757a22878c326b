// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/fonts/fonts.h"

namespace korvani::fonts {

bool loadFonts() { return false; }

}  // namespace korvani::fonts
