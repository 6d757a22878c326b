// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/audio/export_profiles.h"
#include "core/audio/audio_texts.h"

#include <array>

namespace korvani {
namespace {

// Holds the fixed table of export targets, answers lookups by id and reduces a headroom value to
// one the selector offers. The table is built on the first call and then lives until the program
// ends, so the spans and references handed out stay valid. Both lookups scan it for an exact,
// case-sensitive match.
const std::array<ExportProfile, 9>& profiles() {
    static const std::array<ExportProfile, 9> list = {{
        {"universal", "Universal / Best Compatibility",
         texts::profileUniversal()},
        {"studio-one", "Studio One", texts::profileStudioOne()},
        {"cubase", "Cubase / Nuendo", texts::profileCubase()},
        {"fl-studio", "FL Studio", texts::profileFlStudio()},
        {"pro-tools", "Pro Tools", texts::profileProTools()},
        {"bitwig", "Bitwig Studio", texts::profileBitwig()},
        {"reaper", "REAPER", texts::profileReaper()},
        {"ableton", "Ableton Live", texts::profileAbleton()},
        {"logic", "Logic Pro", texts::profileLogic()},
    }};
    return list;
}

}  // namespace

std::span<const ExportProfile> exportProfiles() { return profiles(); }

bool isExportProfile(const QString& id) {
    for (const ExportProfile& profile : profiles())
        if (profile.id == id) return true;
    return false;
}

const ExportProfile& exportProfile(const QString& id) {
    for (const ExportProfile& profile : profiles())
        if (profile.id == id) return profile;
    // The fallback is whatever entry stands first, so "universal" must keep that place in the
    // table.
    return profiles().front();
}

// Comparing doubles with == works here because -6 and -8 are exact in binary. NaN equals neither
// and gives 0.
double headroomSetting(double value) { return value == -6.0 || value == -8.0 ? value : 0.0; }

QString headroomStatus(double headroom) {
    const double value = headroomSetting(headroom);
    if (value == 0) return texts::headroomUnchanged();
    return texts::headroomPeak(static_cast<int>(value));
}

}  // namespace korvani
