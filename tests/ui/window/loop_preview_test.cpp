// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Loop previews in the window: clicks on the slices over the waveform, the length line, and
// the ties into play, tempo typing and the wheel.

#include "fixtures.h"
#include "window_harness.h"

#include "session/loop_preview.h"
#include "ui/window/loop_overlay_view.h"
#include "ui/window/transport_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace korvani {

using testing::WindowFixture;
using testing::inSlice;

class LoopPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void lineAppearsWithTheAnalysis() {
        WindowFixture f;
        f.session.add({fixtures::tone(QStringLiteral("loops.wav"), 20.0, 44100, 2)});
        f.settle();
        auto* line = f.find<QLabel>("length-info");
        QVERIFY(!line->isVisible());  // no tempo yet
        // Shown by the refresh that applies the analysis, without waiting for the layer's
        // 250 ms timer: checked once the answer's events are handled, not against a clock.
        f.session.stage->answer(testing::success(120, QStringLiteral("A Minor")));
        f.settle();
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("10 Bars · 40 Beats"));
        QCOMPARE(f.window->loopOverlay()->slices().size(), std::size_t{2});
        QCOMPARE(f.find<QLabel>("loop-hint")->text(),
                 QStringLiteral("Taktbereich in der Wellenform anklicken, um ihn als Loop vorzuhören."));
    }

    void clicksPreviewStopAndSwitch() {
        WindowFixture f;
        // 20 s at 120 BPM: ten bars from Sample 0, slices 1–4 and 5–8.
        f.addReadyTrack(QStringLiteral("loops.wav"), 20.0, 120, QStringLiteral("A Minor"));
        LoopOverlayView* overlay = f.window->loopOverlay();
        QCOMPARE(overlay->geometry(), overlay->parentWidget()->rect());
        const auto slices = overlay->slices();
        const Track& track = f.session.at(0);

        QTest::mouseMove(overlay, inSlice(overlay, slices[0], track));
        QCOMPARE(overlay->hovered(), 0);
        QCOMPARE(overlay->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, slices[0], track));
        f.settle();
        QVERIFY(f.player->playing());
        QVERIFY(f.window->loopPreview()->activeFor(track.id));
        QCOMPARE(f.session.at(0).loopStart, slices[0].startSample);
        QCOMPARE(f.session.at(0).loopEnd, slices[0].endSample);

        // The same slice again stops it; then another one switches while it plays.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, slices[0], track));
        f.settle();
        QVERIFY(!f.player->playing());
        QVERIFY(!f.session.at(0).loopEnabled);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, slices[0], track));
        f.settle();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, slices[1], track));
        f.settle();
        QVERIFY(f.player->playing());
        QCOMPARE(f.session.at(0).loopStart, slices[1].startSample);

        // Play during a preview: the loop goes and playback stops; the next press plays
        // from Sample 0 without a loop.
        QTest::mouseClick(f.find<RoundButton>("play"), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.player->playing());
        QVERIFY(!f.session.at(0).loopEnabled);
        QVERIFY(!f.window->loopPreview()->activeFor(track.id));
        QTest::mouseClick(f.find<RoundButton>("play"), Qt::LeftButton);
        f.settle();
        QVERIFY(f.player->playing());
        QCOMPARE(*f.player->playhead(), static_cast<double>(f.session.at(0).start));
    }

    // A finished tempo ends the preview and lays the slices out for the new tempo (the
    // keystrokes on the way are the tempo field test's).
    void tempoTypingEndsThePreview() {
        WindowFixture f;
        // 20 s at 120 BPM: ten bars from Sample 0, slices 1–4 and 5–8.
        f.addReadyTrack(QStringLiteral("loops.wav"), 20.0, 120, QStringLiteral("A Minor"));
        LoopOverlayView* overlay = f.window->loopOverlay();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, overlay->slices()[0], f.session.at(0)));
        f.settle();
        QVERIFY(f.player->playing());
        auto* field = f.find<QLineEdit>("bpm");
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("60"));
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        QVERIFY(!f.player->playing());
        QVERIFY(!f.session.at(0).loopEnabled);
        QCOMPARE(overlay->slices().size(), std::size_t{1});  // five bars at 60 BPM: one slice
        QCOMPARE(f.find<QLabel>("length-info")->text(), QStringLiteral("5 Bars · 20 Beats"));
    }

    // Over the slices, Ctrl with the wheel zooms as it does over the bare waveform.
    void wheelReachesTheWaveform() {
        WindowFixture f;
        // 20 s at 120 BPM: ten bars from Sample 0, slices 1–4 and 5–8.
        f.addReadyTrack(QStringLiteral("loops.wav"), 20.0, 120, QStringLiteral("A Minor"));
        LoopOverlayView* overlay = f.window->loopOverlay();
        const QPointF at(overlay->width() / 2.0, overlay->height() / 2.0);
        QWheelEvent wheel(at, overlay->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        // As the platform delivers it: only such wheel events travel on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(overlay, &wheel);
        f.settle();
        QVERIFY(f.session.at(0).waveZoom > 0);
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::LoopPreviewTest)
#include "loop_preview_test.moc"
