// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "window_harness.h"

#include "fixtures.h"
#include "playback/offline_renderer.h"

#include <QCoreApplication>
#include <QTest>

namespace korvani::testing {

// Builds a shown main window over a test session and brings tracks into it one settled step at a
// time. The window gets a raw pointer to the player, so the player is made first. Tests add a
// track, settle, and then look for widgets or aim at slices.
WindowFixture::WindowFixture(const QString& language) {
    player = std::make_unique<Player>(*session.session, [] {
        return Result<std::unique_ptr<AudioOutput>>(std::make_unique<OfflineRenderer>(48000));
    });
    window = std::make_unique<MainWindow>(
        WindowServices{*session.session, chooser, nullptr, KeyNotation::Sharp, "1.1.0", nullptr, player.get()}, language);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::settle() {
    session.settle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void WindowFixture::addReadyTrack(const QString& name, double seconds, double bpm, const QString& key) {
    // The first settle lets the added file get as far as its analysis before the stage answers,
    // and the second carries the result to the window.
    session.add({fixtures::tone(name, seconds, 44100, 2)});
    settle();
    session.stage->answer(success(bpm, key));
    settle();
}

QPoint inSlice(const QWidget* overlay, const LoopPreviewSegment& slice, const Track& track) {
    const double frames = static_cast<double>(track.buffer->frames());
    // A slice from 44100 to 88200 in 441000 frames has its middle at 0.15, so x is 120 on an 800
    // pixel overlay.
    const double middle = (static_cast<double>(slice.startSample + slice.endSample) / 2) / frames;
    return {static_cast<int>(middle * overlay->width()), overlay->height() / 2};
}

}  // namespace korvani::testing
