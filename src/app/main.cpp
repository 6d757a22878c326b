// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "session/about.h"
#include "shell/shell_app.h"
#include "ui/fonts/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#ifdef KORVANI_EARLY_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// When the window system cannot start (no display, a platform plug-in that fails), Qt ends
// the program with a fatal message; it reads as the program's own failure.
QtMessageHandler standard = nullptr;

void reportFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "error while running Korvani: %s\n", qPrintable(message));
        std::fflush(stderr);
        // Qt would abort after the handler (exit 134, a core dump): a failed start is a
        // plain failure. Nothing is set up yet that needs ending.
        std::_Exit(1);
    }
    if (standard != nullptr)
        standard(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

// Korvani takes no command-line options: whatever is passed goes to the running copy, which
// ignores it.
int main(int argc, char* argv[]) {
    standard = qInstallMessageHandler(reportFatal);
#ifdef KORVANI_EARLY_FONTCONFIG
    // Qt's font database starts with fontconfig's set-up (parsing its configuration, loading
    // its caches), a tenth of the work before the first frame. It needs nothing of Qt, so it
    // runs while QApplication connects to the window system; fontconfig keeps one set-up, so
    // Qt's own call later finds it done.
    std::thread fontconfigSetUp([] { FcInit(); });
#endif
    QApplication app(argc, argv);
#ifdef KORVANI_EARLY_FONTCONFIG
    fontconfigSetUp.join();
#endif
    // The compiled-in fonts registered and the system's fonts listed (a tenth of the work
    // before the first frame) on a thread, while the shell starts and the window's models
    // are made: the font database is thread-safe, the shell's own loadFonts(), just before
    // the window is made, waits for the registration, and a font looked up while the list
    // is made waits for the list. Nothing on this thread looks up a font before then.
    std::future<void> fontsRegistered = std::async(std::launch::async, [] {
        korvani::fonts::loadFonts();
        (void)QFontDatabase::families();
    });
    QApplication::setApplicationName(QString::fromLatin1(korvani::kProgramName));
    QApplication::setApplicationVersion(korvani::programVersion());
    QApplication::setDesktopFileName(QStringLiteral("org.korvani.kvn"));
    // X11 window managers and task bars read the window's own icon; Wayland's find it through
    // the desktop entry named above. Up to 256 pixels: nothing draws a window's own icon
    // larger, and decoding the 512-pixel image and handing it to the X server was a tenth of
    // the work before the first frame. The images are decoded on a thread while the window
    // is built (QImage needs no GUI thread, QPixmap does), and set before it first shows.
    std::future<QList<QImage>> iconImages = std::async(std::launch::async, [] {
        QList<QImage> images;
        const QDir brand(QStringLiteral(":/brand"));
        for (const QString& png : brand.entryList({QStringLiteral("*.png")})) {
            QImageReader reader(brand.filePath(png));
            if (reader.size().width() > 256) continue;
            if (QImage image = reader.read(); !image.isNull()) images.append(std::move(image));
        }
        return images;
    });
    QApplication::setQuitOnLastWindowClosed(true);

    korvani::ShellOptions options = korvani::ShellOptions::system();
    options.setWindowIcon = [&iconImages] {
        QIcon icon;
        for (const QImage& image : iconImages.get()) icon.addPixmap(QPixmap::fromImage(image));
        QApplication::setWindowIcon(icon);
    };
    korvani::ShellApp shell(std::move(options));
    if (shell.start(QApplication::arguments(), QDir::currentPath()) == korvani::ShellApp::Outcome::Exit) return 0;
    return QApplication::exec();
}
