// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "progress_bar.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace korvani::cli {
namespace {

// Draws a one-line progress display on standard error and redraws it in place. Both setDone and a
// one-second timer lead to draw, which has the static line function build the text from the
// counts, the elapsed time and the current terminal width. The timer needs a running event loop.
// After finish, nothing is drawn any more.
int terminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Rounds up to whole seconds, so 0.2 shows as 1s; 125 gives 2m 05s and 3725 gives 1h 02m.
QString duration(double seconds) {
    const auto whole = static_cast<qint64>(std::ceil(seconds));
    if (whole >= 3600) return QStringLiteral("%1h %2m").arg(whole / 3600).arg(whole % 3600 / 60, 2, 10, QLatin1Char('0'));
    if (whole >= 60) return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1s").arg(whole);
}

}  // namespace

ProgressBar::ProgressBar(int total, int skipped)
    : enabled_(::isatty(STDERR_FILENO) == 1), sharesTerminal_(::isatty(STDOUT_FILENO) == 1), total_(total), skipped_(skipped), done_(skipped) {
    clock_.start();
    if (!enabled_) return;
    tick_.setInterval(1000);
    QObject::connect(&tick_, &QTimer::timeout, [this] { draw(); });
    tick_.start();
    draw();
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::setDone(int done) {
    done_ = done;
    draw();
}

void ProgressBar::clear() {
    if (!enabled_ || finished_ || !sharesTerminal_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

// The last draw comes before finished_ is set, since draw does nothing afterwards. The flag also
// makes the destructor's call harmless after an explicit one.
void ProgressBar::finish() {
    if (!enabled_ || finished_) return;
    draw();
    finished_ = true;
    tick_.stop();
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Example: 30 of 100 files done, 20 of them here in 60 s, at width 80. That is 20 files/min, 70 *
// 60 / 20 = 210 s or 3m 30s left, and a bar of 80 - 52 = 28 cells with 28 * 30 / 100 = 8 filled.
QString ProgressBar::line(int done, int total, int doneHere, double elapsedSeconds, int width) {
    QString figures = QStringLiteral(" %1/%2 files").arg(done).arg(total);
    // A rate needs a file finished in this run and some time behind it.
    if (doneHere > 0 && elapsedSeconds > 0.5) {
        const double perMinute = doneHere * 60.0 / elapsedSeconds;
        figures += QStringLiteral(" · %1 files/min").arg(perMinute, 0, 'f', perMinute < 10 ? 1 : 0);
        if (done < total) figures += QStringLiteral(" · %1 left").arg(duration((total - done) * 60.0 / perMinute));
    }
    // A width that does not follow the figures, so the bar does not jump as they change.
    const int barWidth = std::clamp(width - 52, 0, 40);
    // Below 57 columns only the figures remain, cut one short of the width so that the line does
    // not wrap.
    if (barWidth < 5) return figures.trimmed().left(std::max(0, width - 1));
    const int filled = total > 0 ? static_cast<int>(static_cast<qint64>(barWidth) * done / total) : barWidth;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(barWidth - filled, QLatin1Char('.')) +
           QLatin1Char(']') + figures;
}

void ProgressBar::draw() {
    if (!enabled_ || finished_) return;
    const QString text = line(done_, total_, done_ - skipped_, static_cast<double>(clock_.elapsed()) / 1000.0, terminalWidth());
    // Back to the line's start and clear what a longer line left behind.
    std::fprintf(stderr, "\r%s\x1b[K", text.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace korvani::cli
