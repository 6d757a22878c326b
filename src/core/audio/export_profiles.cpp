#include "core/audio/export_profiles.h"

#include <array>

namespace korvani {
namespace {

const std::array<ExportProfile, 9>& profiles() {
    static const std::array<ExportProfile, 9> list = {{
        {"universal", "Universal / Best Compatibility",
         QString::fromUtf8("ACID-Tempo + WAV-Info + BPM/Key im Dateinamen")},
        {"studio-one", "Studio One", QString::fromUtf8("Tempo-Metadaten + BPM/Key im Dateinamen")},
        {"cubase", "Cubase / Nuendo", QString::fromUtf8("ACID-WAV · Musical-Mode-kompatibel")},
        {"fl-studio", "FL Studio", QString::fromUtf8("WAV-Tempo-Metadaten + Dateiname")},
        {"pro-tools", "Pro Tools", QString::fromUtf8("ACID-WAV · Elastic-Audio-kompatibel")},
        {"bitwig", "Bitwig Studio", QString::fromUtf8("Embedded Tempo + Dateiname als Fallback")},
        {"reaper", "REAPER", QString::fromUtf8("ACID-WAV · eingebettete Tempo-Info")},
        {"ableton", "Ableton Live", QString::fromUtf8("BPM/Key im Dateinamen · Live ignoriert ACID-Tags")},
        {"logic", "Logic Pro", QString::fromUtf8("WAV für Smart Tempo · kein Apple-Loop-Container")},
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
    return profiles().front();
}

double headroomSetting(double value) { return value == -6.0 || value == -8.0 ? value : 0.0; }

QString headroomStatus(double headroom) {
    const double value = headroomSetting(headroom);
    if (value == 0) return QString::fromUtf8("Unverändert");
    // The plain number, with the ordinary hyphen-minus.
    return QString::fromUtf8("Peak max. %1 dBFS · nur Absenkung").arg(static_cast<int>(value));
}

}  // namespace korvani
