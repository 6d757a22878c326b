# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

# Fails a test with the reason it cannot run: cmake -DREASON=<text> -P refuse.cmake
message(FATAL_ERROR "comparison refused: ${REASON}")
