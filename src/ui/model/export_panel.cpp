// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/export_panel.h"

#include "core/audio/export_name.h"
#include "core/audio/export_profiles.h"
#include "session/track.h"
#include "ui/model/export_flow.h"
#include "ui/model/model_texts.h"

#include <vector>

namespace korvani {

namespace {

// Turns the selected track and the export flow's state into values ready to draw, and keeps no
// state of its own. exportPanelView builds both buttons through splitButton from the same profile,
// so they differ only in action and enabled state. The two choice lists fill the menus, and the
// order of headroomChoices has to match the index that exportPanelView computes.
SplitButtonView splitButton(bool enabled, const QString& action, const ExportProfile& profile) {
    return {enabled, shown(profile.label), shown(texts::exportTooltip(action, profile.label, profile.description))};
}

}  // namespace

std::vector<HeadroomChoice> headroomChoices() {
    return {
        {0, QStringLiteral("OFF"), shown(texts::headroomOffTip())},
        {-6, QStringLiteral("−6 dB"), shown(texts::headroomTip(6))},
        {-8, QStringLiteral("−8 dB"), shown(texts::headroomTip(8))},
    };
}

std::vector<ProfileChoice> profileChoices() {
    std::vector<ProfileChoice> choices;
    for (const ExportProfile& profile : exportProfiles())
        choices.push_back({profile.id, shown(profile.label), shown(profile.description)});
    return choices;
}

ExportPanelView exportPanelView(const Track* selected, const ExportFlow& flow) {
    ExportPanelView view;
    // Without a selection fileName stays empty, while the headroom and both buttons are still
    // filled in.
    if (selected != nullptr) {
        // The name is made from the user's file name: data, like the file name itself.
        view.fileName = tempoValid(selected->bpm) && !selected->key.isEmpty()
                            ? userData(exportName(selected->file.name, selected->key, selected->bpm))
                            : shown(texts::setBpmAndKeyForExport());
    }
    const double headroom = headroomSetting(flow.headroom());
    // Exact comparison works because headroomSetting has already reduced the value to 0, -6 or -8.
    // A headroom of -8 gives index 2, the third entry of headroomChoices().
    view.headroomIndex = headroom == -6.0 ? 1 : headroom == -8.0 ? 2 : 0;
    view.headroomStatus = shown(headroomStatus(headroom));
    const ExportProfile& profile = exportProfile(flow.profile());
    view.single = splitButton(!flow.busy() && flow.singleExportEnabled(), texts::exportWav(), profile);
    view.session = splitButton(!flow.busy() && flow.sessionExportEnabled(), texts::exportSessionAsZip(), profile);
    return view;
}

}  // namespace korvani
