// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/i18n/shown_text.h"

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
    ShownText profileLabel;
    ShownText tooltip;
};

// The editor's export panel and the session's export button: the file name the single
// export writes (or what is missing for it), the headroom with its status line, and both
// split buttons.
struct ExportPanelView {
    ShownText fileName;  // the export's file name (data), or what it still needs
    int headroomIndex = 0;  // 0 off, 1 −6 dB, 2 −8 dB
    ShownText headroomStatus;
    SplitButtonView single;
    SplitButtonView session;
};

ExportPanelView exportPanelView(const Track* selected, const ExportFlow& flow);

// The headroom values in button order and their tooltips.
struct HeadroomChoice {
    double db;
    QString buttonText;  // reads the same in both languages
    ShownText tooltip;
};
std::vector<HeadroomChoice> headroomChoices();

// One entry of the profile menus (both export buttons): the DAW's name over what the
// export gives it, painted and read out alike.
struct ProfileChoice {
    QString id;
    ShownText label;
    ShownText description;
};
std::vector<ProfileChoice> profileChoices();

}  // namespace korvani
