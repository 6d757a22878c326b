// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace korvani::cli {

// Turns the first Ctrl-C (SIGINT) or SIGTERM into `interrupted` on the event loop, so the
// run can finish the files in flight and leave a whole output; a second one ends the
// process at once, as the default would.
class InterruptWatch : public QObject {
    Q_OBJECT
public:
    InterruptWatch();
    ~InterruptWatch() override;
    int signalNumber() const { return signal_; }

signals:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    int signal_ = 0;
};

}  // namespace korvani::cli
