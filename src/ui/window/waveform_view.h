// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/waveform.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;

namespace korvani {

class Slider;

struct Track;

// Everything one drawing of the waveform depends on.
struct WaveformScene {
    const Track* track = nullptr;  // with decoded audio, or nothing is drawn
    int gain = 1;
    bool loopOrMetronome = false;  // the grid shows while either is on (and the tempo is valid)
    std::optional<std::int64_t> playHead;  // frame, while this track plays
};

// Draws the waveform's layers into `image` (Format_ARGB32_Premultiplied, cleared first), whose
// size is the view's times its device pixel ratio: centre line, grid, shade before Sample 0,
// loop band, columns, the "SAMPLE 0" flag, the play head. `columns` is scratch space kept
// between drawings.
void paintWaveform(QImage& image, const WaveformScene& scene, std::vector<waveform::Column>& columns);

// The waveform of the selected track (`wave`). Draws into a backing store at the display's
// pixel density, and only when something it draws from changed; a paint only copies it.
// Takes no clicks; Ctrl with the wheel asks for a new zoom, Shift with the wheel is swallowed
// so the editor does not scroll.
class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    // The track must outlive its being shown; pass nullptr before it goes.
    void setTrack(const Track* track);
    void setGain(int gain);
    void setLoopOrMetronome(bool on);
    void setPlayHead(std::optional<std::int64_t> frame);

    // Redraws for the selected track when anything it draws from changed: every edit refresh,
    // every display frame during playback. Does nothing without audio or without width.
    void draw();

    const WaveformScene& scene() const { return scene_; }
    // The range drawn last (empty before the first drawing), for the loop-preview layer.
    waveform::Range drawnRange() const { return drawn_ ? drawn_->range : waveform::Range{}; }
    // How often the backing store was drawn.
    int drawCount() const { return drawCount_; }

    // The wheel rule, also for a layer laid over the view that passes its wheel on. Returns
    // whether the event was consumed.
    bool handleWheel(QWheelEvent* event);

signals:
    // Ctrl with the wheel: the zoom slider's new value.
    void zoomRequested(int zoom);
    // After each drawing, with its range.
    void rangeDrawn(waveform::Range range);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // What the last drawing drew from; a drawing with the same inputs is skipped.
    struct Inputs {
        const void* audio = nullptr;
        std::int64_t start = 0;
        bool loop = false;
        std::int64_t loopStart = 0;
        std::int64_t loopEnd = 0;
        double bpm = 0;
        double zoom = 0;
        int gain = 1;
        bool loopOrMetronome = false;
        std::optional<std::int64_t> playHead;
        QSize size;
        qreal ratio = 1;
        waveform::Range range;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    Inputs currentInputs() const;

    WaveformScene scene_;
    QImage store_;
    std::vector<waveform::Column> columns_;
    std::optional<Inputs> drawn_;
    int drawCount_ = 0;
};

// The waveform section of the track editor: the heading "Startpunkt & Grid" with the zoom
// slider at its right, the view in its box with the time legends under it, and the gain column
// at its right. The window owns the session: the section reads the selected track and reports
// zoom changes through `zoomChanged`, which the window stores as the track's `waveZoom`; the
// gain belongs to the editor and lives here.
class WaveformSection : public QWidget {
    Q_OBJECT

public:
    explicit WaveformSection(QWidget* parent = nullptr);

    // Every edit refresh: the selected track (nullptr for none), which sets the zoom slider and
    // read-out from it and redraws. The track must outlive its being shown.
    void showTrack(const Track* track);
    void setLoopOrMetronome(bool on);
    void setPlayHead(std::optional<std::int64_t> frame);
    // Redraws when anything changed (every display frame during playback).
    void draw();

    WaveformView* view() const { return view_; }
    int gain() const;
    // The loop-preview layer's viewStart and viewEnd: the range at the track's zoom now.
    waveform::Range visibleRange() const;

signals:
    // The zoom slider moved (or was reset or wheeled): store it as the track's `waveZoom`.
    // Emitted only while a track is shown; the section redraws right after.
    void zoomChanged(double zoom);

private:
    void applyZoom(int value);
    void applyGain(int value);
    void showLegends(waveform::Range range);

    const Track* track_ = nullptr;
    WaveformView* view_;
    Slider* zoom_;
    QLabel* zoomValue_;
    Slider* gain_;
    QLabel* gainValue_;
    QLabel* start_;
    QLabel* end_;
};

}  // namespace korvani
