// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/controls/drop_zone.h"

#include "session/source_file.h"
#include "ui/theme/theme.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace korvani {

// Turns file drags from outside into a list of local paths and a highlight. The paths are worked
// out on entering, to decide whether the drag is taken, and again on dropping, to be sent out with
// `filesDropped`. In a mixed drag the entries that are not local files are left out and the rest
// still count.
QStringList droppedFiles(const QDropEvent& event) {
    QStringList paths;
    if (event.source() != nullptr || event.mimeData() == nullptr) return paths;  // our own drag
    // The path's bytes as the platform sent them (a name need not be UTF-8).
    for (const QUrl& url : event.mimeData()->urls())
        if (url.isLocalFile()) paths.append(pathFromFileUrl(url));
    return paths;
}

DropZone::DropZone(Look highlight, QWidget* parent) : QWidget(parent), highlight_(highlight) {
    setAcceptDrops(true);
}

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    // Without an accepted enter event Qt sends this widget no drop.
    if (droppedFiles(*event).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHighlighted(true);
}

void DropZone::dragLeaveEvent(QDragLeaveEvent* event) {
    setHighlighted(false);
    event->accept();
}

void DropZone::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight must end here, before the early
    // return.
    setHighlighted(false);
    const QStringList paths = droppedFiles(*event);
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

void DropZone::setHighlighted(bool on) {
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

void DropZone::paintEvent(QPaintEvent*) {
    // Paints nothing while idle, so the ground behind the zone shows through.
    if (!highlighted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::rgb(highlight_.border), 1, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(theme::rgb(highlight_.background));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), highlight_.radius, highlight_.radius);
}

}  // namespace korvani
