// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace korvani {

class ExportFlow;
struct Track;

// One export split button as drawn: enabled, the selected profile's label under the caption
// and the tooltip "<action> für <profile> · <description>".
struct SplitButtonView {
    bool enabled = false;
    QString profileLabel;
    QString tooltip;
};

// The editor's export panel and the session's export button: the file name the single
// export writes (or what is missing for it), the headroom with its status line, and both
// split buttons.
struct ExportPanelView {
    QString fileName;
    int headroomIndex = 0;  // 0 off, 1 −6 dB, 2 −8 dB
    QString headroomStatus;
    SplitButtonView single;
    SplitButtonView session;
};

ExportPanelView exportPanelView(const Track* selected, const ExportFlow& flow);

// The headroom values in button order and their tooltips.
struct HeadroomChoice {
    double db;
    QString buttonText;
    QString tooltip;
};
const std::vector<HeadroomChoice>& headroomChoices();

}  // namespace korvani
