// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>

#include <span>

namespace korvani {

// What the program is and what it ships, for `korvani-cli --version` / `--licenses` and the
// window's About dialog. The notices and licence texts named here live in assets/vendor/ and
// LICENSES/ of the source tree.
inline constexpr const char* kProgramName = "Korvani";
inline constexpr const char* kProgramLicence = "AGPL-3.0-or-later";

QString programVersion();

struct ShippedComponent {
    const char* name;      // as a user knows it
    const char* role;      // what Korvani uses it for, in English
    const char* roleDe;    // the same in German, for the German window
    const char* licence;   // SPDX expression
    const char* notice;    // file under assets/vendor/, or empty for ours
    const char* derived;   // the source folder whose code follows this project's, or empty
};

// The libraries and fonts in the program, and the analysis code derived from other projects.
std::span<const ShippedComponent> shippedComponents();

}  // namespace korvani
