// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The transport row driven as a user would: the play button and the Space key, the
// metronome button and its mixer.

#include "window_harness.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/popup_manager.h"
#include "ui/controls/select.h"
#include "ui/controls/slider.h"
#include "ui/window/editor_panel.h"
#include "ui/window/transport_controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace korvani {

using testing::WindowFixture;

namespace {

// Sends press and release straight to the target, without going through the window system. Both
// events carry the same modifiers and auto-repeat flag. Qt still offers a key event that the
// target ignores to its parent widgets. The event loop then runs once, so queued reactions are
// handled before the caller looks at the result.
void pressSpace(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, modifiers, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

}  // namespace

// Every slot builds its own WindowFixture, so the tests share no state and can run in any order.
class TransportTest : public QObject {
    Q_OBJECT

private slots:
    void playButtonToggles() {
        WindowFixture f;
        f.addReadyTrack(QStringLiteral("transport.wav"), 1.0, 120, QStringLiteral("A Minor"));
        RoundButton* play = f.find<RoundButton>("play");
        QCOMPARE(play->accessibleName(), QStringLiteral("Ab Schnitt abspielen"));
        QCOMPARE(play->iconName(), QStringLiteral("play_arrow"));
        QTest::mouseClick(play, Qt::LeftButton);
        f.settle();
        QVERIFY(f.player->playing());
        QCOMPARE(play->iconName(), QStringLiteral("stop"));
        QCOMPARE(play->accessibleName(), QStringLiteral("Wiedergabe stoppen"));
        QTest::mouseClick(play, Qt::LeftButton);
        f.settle();
        QVERIFY(!f.player->playing());
        // Back to the first label: name and icon must follow the player both ways, not just on
        // start.
        QCOMPARE(play->accessibleName(), QStringLiteral("Ab Schnitt abspielen"));
        // Play stays usable while the track is analysed again; the metronome does not.
        QTest::mouseClick(f.find<QAbstractButton>("reanalyze"), Qt::LeftButton);
        f.settle();
        QVERIFY(play->isEnabled());
        QVERIFY(!f.find<QWidget>("metronome")->isEnabled());
    }

    // Space presses play unless a modifier is held, the key repeats, the focus is where
    // Space means something else, or no track is shown.
    void spaceKey() {
        // Inside this function the enumerator Slider hides the class of the same name, which is
        // why the zoom slider is looked up as a plain QWidget below.
        enum Focus { Window, TempoField, Button, Selector, Slider };
        // One row per situation: the name is only the failure message, modifiers and autoRepeat go
        // to pressSpace(), and plays is the player state expected afterwards.
        const struct {
            const char* name;
            Focus focus;
            Qt::KeyboardModifiers modifiers;
            bool autoRepeat;
            bool plays;
        } kCases[] = {
            {"window", Window, Qt::NoModifier, false, true},
            {"slider", Slider, Qt::NoModifier, false, true},
            {"shift", Window, Qt::ShiftModifier, false, false},
            {"ctrl", Window, Qt::ControlModifier, false, false},
            {"auto-repeat", Window, Qt::NoModifier, true, false},
            {"tempo field", TempoField, Qt::NoModifier, false, false},
            {"button", Button, Qt::NoModifier, false, false},
            {"selector", Selector, Qt::NoModifier, false, false},
        };
        for (const auto& c : kCases) {
            // A fresh window for each row: the first row leaves the player running, which would
            // fail the "shift" row, where nothing may play.
            WindowFixture f;
            f.addReadyTrack(QStringLiteral("transport.wav"), 1.0, 120, QStringLiteral("A Minor"));
            QWidget* target = f.window.get();
            switch (c.focus) {
            case Window: f.window->setFocus(); break;
            case TempoField: target = f.find<QLineEdit>("bpm"); break;
            case Button: target = f.find<QWidget>("key-sharp"); break;
            case Selector: target = f.find<QWidget>("key"); break;
            case Slider: target = f.find<QWidget>("wave-zoom"); break;
            }
            // The tab reason matters: a QLineEdit gaining focus that way selects its whole text,
            // so the space replaces 120. With another reason the old digits could remain and the
            // text check below would fail.
            target->setFocus(Qt::TabFocusReason);
            // Focus depends on the window becoming active, which may take a few turns of the event
            // loop, so this polls instead of checking once.
            QTRY_VERIFY(target->hasFocus());
            pressSpace(target, c.modifiers, c.autoRepeat);
            f.settle();
            QVERIFY2(f.player->playing() == c.plays, c.name);
            // The space was typed over the selected tempo.
            if (c.focus == TempoField) QCOMPARE(f.find<QLineEdit>("bpm")->text(), QStringLiteral(" "));
            // An open list shows that the key reached the selector and was used there, not merely
            // that playback stayed off.
            if (c.focus == Selector) QVERIFY(f.find<Select>("key")->isOpen());
        }
        // No track shown: nothing to play.
        WindowFixture empty;
        empty.window->setFocus();
        pressSpace(empty.window.get());
        QVERIFY(!empty.player->playing());
    }

    // The metronome needs a valid tempo; on, it shows the mixer whose sliders set the mix
    // and reset on a double-click.
    void metronomeAndMixer() {
        WindowFixture f;
        f.addReadyTrack(QStringLiteral("transport.wav"), 1.0, 120, QStringLiteral("A Minor"));
        RoundButton* metronome = f.find<RoundButton>("metronome");
        QWidget* mixer = f.find<QWidget>("transport-mix");
        QCOMPARE(metronome->toolTip(), QStringLiteral("Metronom zum aktuellen BPM-Wert"));
        QVERIFY(!mixer->isVisible());
        auto* field = f.find<QLineEdit>("bpm");
        // Selecting everything first makes the typed digits replace the old tempo instead of
        // adding to it.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("12"));
        f.settle();
        QVERIFY(!metronome->isEnabled());
        field->selectAll();
        // Typing 120 passes through 12, the value just refused, so the button is checked only once
        // the whole number is in.
        QTest::keyClicks(field, QStringLiteral("120"));
        f.settle();
        QVERIFY(metronome->isEnabled());

        QTest::mouseClick(metronome, Qt::LeftButton);
        f.settle();
        QVERIFY(f.player->metronomeOn());
        QVERIFY(accessibility::state(metronome, accessibility::State::Pressed));
        QVERIFY(mixer->isVisible());
        QCOMPARE(f.find<QLabel>("audio-volume-value")->text(), QStringLiteral("40%"));
        QCOMPARE(f.find<QLabel>("metronome-volume-value")->text(), QStringLiteral("60%"));
        auto* audio = f.find<Slider>("audio-volume");
        QCOMPARE(audio->accessibleName(), QStringLiteral("Audio-Lautstärke; Doppelklick setzt auf 40 %"));
        audio->setFocus();
        // One arrow step is one percent: the slider goes from 40 to 41 and the player's mix, a
        // fraction, from 0.4 to 0.41. QCOMPARE allows doubles a small relative tolerance.
        QTest::keyClick(audio, Qt::Key_Right);
        f.settle();
        QCOMPARE(f.player->audioMix(), 0.41);
        QCOMPARE(f.find<QLabel>("audio-volume-value")->text(), QStringLiteral("41%"));
        // mouseDClick also sends an ordinary press and release at the slider's centre first, so
        // the reset has to win over whatever value those set.
        QTest::mouseDClick(audio, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.player->audioMix(), 0.4);
        QCOMPARE(audio->value(), 40);

        QTest::mouseClick(metronome, Qt::LeftButton);
        f.settle();
        QVERIFY(!f.player->metronomeOn());
        QVERIFY(!mixer->isVisible());
    }
};

}  // namespace korvani

// Generates main(), which runs the private slots in the order they are declared. Because the
// Q_OBJECT class lives in a .cpp file, its moc output has to be included here as well.
QTEST_MAIN(korvani::TransportTest)
#include "transport_test.moc"
