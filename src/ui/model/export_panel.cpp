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

// Builds the export panel's texts and button states from the selected track and the ExportFlow,
// changing neither. exportPanelView reads headroom, profile and busy state from the flow, and
// splitButton gives both buttons the same profile label but a tooltip with their own action.
SplitButtonView splitButton(bool enabled, const QString& action, const ExportProfile& profile) {
    return {enabled, profile.label, texts::exportTooltip(action, profile.label, profile.description)};
}

}  // namespace

// The list is built on the first call and then kept, so its tooltips keep the wording they had at
// that moment.
const std::vector<HeadroomChoice>& headroomChoices() {
    static const std::vector<HeadroomChoice> choices{
        {0, QStringLiteral("OFF"), texts::headroomOffTip()},
        {-6, QStringLiteral("−6 dB"), texts::headroomTip(6)},
        {-8, QStringLiteral("−8 dB"), texts::headroomTip(8)},
    };
    return choices;
}

ExportPanelView exportPanelView(const Track* selected, const ExportFlow& flow) {
    ExportPanelView view;
    if (selected != nullptr) {
        // A name needs both tempo and key; with no track selected the field stays empty.
        view.fileName = tempoValid(selected->bpm) && !selected->key.isEmpty()
                            ? exportName(selected->file.name, selected->key, selected->bpm)
                            : texts::setBpmAndKeyForExport();
    }
    const double headroom = headroomSetting(flow.headroom());
    // The index is a position in headroomChoices, so −6 gives 1 and −8 gives 2. Reordering that
    // list means changing this line as well.
    view.headroomIndex = headroom == -6.0 ? 1 : headroom == -8.0 ? 2 : 0;
    view.headroomStatus = headroomStatus(headroom);
    const ExportProfile& profile = exportProfile(flow.profile());
    view.single = splitButton(!flow.busy() && flow.singleExportEnabled(), texts::exportWav(), profile);
    view.session = splitButton(!flow.busy() && flow.sessionExportEnabled(), texts::exportSessionAsZip(), profile);
    return view;
}

}  // namespace korvani
