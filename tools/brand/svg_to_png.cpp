// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Build-time tool: renders the product icon's SVG to square PNGs.
// Usage: korvani_svg_to_png <in.svg> <size> <out.png> [<size> <out.png>...]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Loads one SVG and draws it afresh for each size and path pair, so no PNG is scaled from another.
// The first failure ends the run and leaves the PNGs already written in place. The exit code is 2
// for bad arguments and 1 for an unreadable SVG or a failed write.
int main(int argc, char** argv) {
    // One pair gives argc 4 and two give 6; an argc of 5 is a size without its path.
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: %s <in.svg> <size> <out.png> [<size> <out.png>...]\n", argv[0]);
        return 2;
    }
    // No display at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads QT_QPA_PLATFORM while being constructed, so the variable has to be set before.
    QGuiApplication app(argc, argv);

    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a valid SVG\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > 4096) {
            std::fprintf(stderr, "%s: not a size\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        if (!image.save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) {
            std::fprintf(stderr, "%s: cannot write\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
