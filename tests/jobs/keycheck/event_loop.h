#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

namespace korvani::test {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "jobs_keycheck_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until `done` holds or `timeoutMs` pass; then lets objects scheduled
// for deletion go.
template <typename Predicate>
bool runUntil(Predicate done, int timeoutMs = 20000) {
    application();
    QTimer tick;  // wakes the loop now and then so the predicate is seen without busy-waiting
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}

}  // namespace korvani::test
