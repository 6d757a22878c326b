// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <cstddef>

namespace korvani {

// Asks for large pages for a buffer that is about to be filled once, front to back (decoded
// planes, the mono analysis signal, the archive). On these machines most of the time such a
// first pass takes goes to page faults; large pages cut their number by 512 where the system
// hands them out on request. Only advice: the contents and every result stay the same.
void preferLargePages(void* data, std::size_t bytes);

}  // namespace korvani
