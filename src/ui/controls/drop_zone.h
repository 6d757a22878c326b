// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QRgb>
#include <QStringList>
#include <QWidget>

namespace korvani {

// An area that takes audio files dropped from outside the program. While files are dragged
// over it, it shows its highlight (a dashed border on a tinted ground); moving over its own
// children keeps the highlight, leaving it or dropping ends it. Drags that start in this
// program are not taken.
class DropZone : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QRgb border;
        QRgb background;
        int radius;
    };

    DropZone(Look highlight, QWidget* parent = nullptr);

    bool highlighted() const { return highlighted_; }

signals:
    // Local file paths in the order the platform delivered them.
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlighted(bool on);

    Look highlight_;
    bool highlighted_ = false;
};

// Local file paths carried by a drag from outside the program; empty for anything else.
QStringList droppedFiles(const QDropEvent& event);

}  // namespace korvani
