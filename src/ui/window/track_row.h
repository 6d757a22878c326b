// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "ui/model/list_panel.h"

#include <QAbstractButton>

#include <optional>

class QLabel;

namespace korvani {

class Button;
class IconGlyph;
class ProgressLine;

// One row of the session list: a button that selects its track, pressed while selected,
// with the status icon, the file name, the meta line, a progress bar while decoding or
// analysing, and the remove button of a track that failed before it had audio. Updated in
// place, so a progress tick never takes the focus away from it.
class TrackRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit TrackRow(QWidget* parent = nullptr);

    void showRow(const ListRow& row);
    const QString& trackId() const { return id_; }
    Button* removeButton() const { return remove_; }
    ProgressLine* progressBar() const { return progress_; }
    QLabel* metaLabel() const { return meta_; }

    QSize sizeHint() const override;

signals:
    void removeRequested(const QString& id);
    // The row was pulled out with the pointer: its track's export is dragged, no click.
    void dragRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString id_;
    IconGlyph* icon_;
    QLabel* name_;
    QLabel* meta_;
    ProgressLine* progress_;
    Button* remove_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace korvani
