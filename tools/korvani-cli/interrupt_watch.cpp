// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "interrupt_watch.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace korvani::cli {
namespace {

// Carries SIGINT and SIGTERM out of the signal handler and into Qt's event loop by sending the
// signal number through a pipe. The handler gets no object pointer, so both pipe ends are state
// shared by the whole process, which serves one InterruptWatch at a time. The notifier wakes on
// the read end, and its slot stores the number before it emits interrupted().
int pipeEnds[2] = {-1, -1};

extern "C" void onSignal(int number) {
    // Only async-signal-safe calls here: the number goes through the pipe.
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

}  // namespace

InterruptWatch::InterruptWatch() {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1) {
            // SA_RESETHAND resets each signal separately, so a SIGTERM can still follow a SIGINT
            // here; the first number stays and interrupted() fires once.
            if (signal_ == 0) {
                signal_ = byte;
                emit interrupted();
            }
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;  // the second signal meets the default
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

InterruptWatch::~InterruptWatch() {
    // The handlers go before the pipe closes, so none writes to a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    notifier_.reset();
    for (int& end : pipeEnds) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace korvani::cli
