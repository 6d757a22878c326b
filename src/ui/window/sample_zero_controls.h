// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QWidget>

namespace korvani {

class Button;
class Segmented;
struct Track;

// The threshold for Sample 0 (three connected toggles) and the apply button. A toggle only
// stores the threshold; the apply button detects Sample 0 again with it. Both stay usable
// while the track is being analysed.
class SampleZeroControls : public QWidget {
    Q_OBJECT

public:
    explicit SampleZeroControls(QWidget* parent = nullptr);

    // Follows the selected track's threshold.
    void showTrack(const Track& track);
    Segmented* thresholds() const { return thresholds_; }
    Button* applyButton() const { return apply_; }

signals:
    void thresholdChosen(double db);
    void applyRequested(double db);

private:
    Segmented* thresholds_;
    Button* apply_;
};

}  // namespace korvani
