// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/loop_overlay.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace korvani {

struct Track;

// The bar slices drawn over the waveform view, laid exactly over it. Hovering a slice
// highlights it with the pointing hand; a click asks for its preview (or its stop when it
// is the preview that plays). Presses stop here; the wheel goes on to the waveform view, so
// Ctrl with the wheel zooms as it does without the overlay.
class LoopOverlayView : public QWidget {
    Q_OBJECT

public:
    // What the overlay draws from, read at every drawing: the shown track (or none), whether
    // the preview is active for it and whether it plays.
    struct Source {
        const Track* track = nullptr;
        bool previewActive = false;
        bool playing = false;
    };
    LoopOverlayView(std::function<Source()> source, QWidget* view);

    // Recomputes the slices and redraws.
    void refresh();
    const std::vector<LoopPreviewSegment>& slices() const { return slices_; }
    int hovered() const { return hovered_; }

signals:
    void previewRequested(double startSample, double endSample);
    void stopRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    OverlayState state(const Track& track, bool previewActive) const;
    void hover(int index);

    std::function<Source()> source_;
    std::vector<LoopPreviewSegment> slices_;
    int hovered_ = -1;
    bool pressed_ = false;
};

}  // namespace korvani
