// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The baseline of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the program's size. With KORVANI_EXIT_AFTER_FIRST_PAINT set it ends as the
// program does, right after its first paint, so neither side's teardown is timed.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : exitAfterFirstPaint_(qEnvironmentVariableIsSet("KORVANI_EXIT_AFTER_FIRST_PAINT")) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        // As the real window does: after this paint round has reached the screen.
        if (exitAfterFirstPaint_) QTimer::singleShot(0, [] { std::_Exit(0); });
    }

private:
    bool exitAfterFirstPaint_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(1440, 840);
    window.show();
    return QApplication::exec();
}
