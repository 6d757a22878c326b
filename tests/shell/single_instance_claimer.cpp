// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// A launch of the program reduced to its single-instance claim, for the tests that need
// real second processes: single_instance_claimer <runtime folder>
// Prints "ready", waits for a line on standard input (so the tests can release several
// launches at once), claims, and prints the outcome. A primary then prints "second launch"
// for each hand-over it receives and exits when its standard input closes.

#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

// Byte by byte, so nothing after the line is left in a buffer the notifier cannot see.
bool readLine() {
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1)
        if (c == '\n') return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    korvani::SingleInstance instance(korvani::SingleInstance::kApplicationId, QString::fromLocal8Bit(argv[1]));
    say("ready");
    if (!readLine()) return 3;
    using Claim = korvani::SingleInstance::Claim;
    const Claim claim = instance.claim(QCoreApplication::arguments(), QDir::currentPath());
    say(claim == Claim::Primary ? "Primary" : claim == Claim::HandedOver ? "HandedOver" : "Independent");
    if (claim != Claim::Primary) return 0;
    QObject::connect(&instance, &korvani::SingleInstance::secondLaunch, [] { say("second launch"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
