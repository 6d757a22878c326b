// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The tempo field typed into as a musician does: a decimal comma or point in either
// language, keystrokes on the way to a value that neither refit nor end a loop preview, one
// notice for a finished value that does not fit, and a metronome that an invalid tempo
// switches off.

#include "window_harness.h"

#include "session/loop_preview.h"
#include "ui/controls/accessibility.h"
#include "ui/model/tempo_entry.h"
#include "ui/window/editor_panel.h"
#include "ui/window/loop_overlay_view.h"
#include "ui/window/transport_controls.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace korvani {

using testing::WindowFixture;
using testing::inSlice;

namespace {

void retype(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

}  // namespace

class TempoFieldTest : public QObject {
    Q_OBJECT

private slots:
    // What a typed text stores, in both languages; the field keeps the text as typed.
    void typedTextsAreStored() {
        const struct {
            const char* text;
            double bpm;
        } kCases[] = {
            {"128,5", 128.5}, {"128.5", 128.5}, {"128,", 128}, {"128.", 128}, {" 96 ", 96},
            {"", 0},          {"abc", 0},       {"12", 12},    {"1,2,3", 0},
        };
        for (const char* language : {"de", "en"}) {
            WindowFixture f{QString::fromLatin1(language)};
            f.addReadyTrack(QStringLiteral("tempo.wav"), 4.0, 120, QStringLiteral("A Minor"));
            auto* field = f.find<QLineEdit>("bpm");
            for (const auto& c : kCases) {
                retype(field, QString::fromUtf8(c.text));
                if (*c.text == '\0') QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClick(field, Qt::Key_Return);
                f.settle();
                const QByteArray where = QByteArray(language) + " \"" + c.text + '"';
                QVERIFY2(f.session.at(0).bpm == c.bpm, where.constData());
                QVERIFY2(field->text() == QString::fromUtf8(c.text), where.constData());
            }
        }
    }

    // During a preview the keystrokes "9", "95" only store: no notice, the loop plays on.
    // A finished value that does not fit says so once; a pause in typing finishes too.
    void keystrokesWaitForTheFinishedValue() {
        WindowFixture f;
        // 20 s at 120 BPM: slices 1–4 and 5–8; a 4-bar loop at 30 BPM needs 32 s.
        f.addReadyTrack(QStringLiteral("loops.wav"), 20.0, 120, QStringLiteral("A Minor"));
        LoopOverlayView* overlay = f.window->loopOverlay();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, overlay->slices()[1], f.session.at(0)));
        f.settle();
        QVERIFY(f.player->playing());
        const Track before = f.session.at(0);
        QSignalSpy notices(f.session.session.get(), &Session::notice);
        auto* field = f.find<QLineEdit>("bpm");

        retype(field, QStringLiteral("9"));
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 9.0);
        QTest::keyClicks(field, QStringLiteral("5"));
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 95.0);
        QCOMPARE(notices.count(), 0);
        QVERIFY(f.session.at(0).loopEnabled);
        QCOMPARE(f.session.at(0).loopStart, before.loopStart);
        QCOMPARE(f.session.at(0).loopEnd, before.loopEnd);
        QVERIFY(f.window->loopPreview()->activeFor(before.id));
        QVERIFY(f.player->playing());

        // A pause finishes "95": it fits, and the preview ends as for any finished tempo.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->loopPreview()->activeFor(before.id), 2000);
        QCOMPARE(notices.count(), 0);
        QVERIFY(!f.player->playing());

        // Again on a preview, "3", "30" and Enter: 30 BPM does not fit, said once.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, inSlice(overlay, overlay->slices()[0], f.session.at(0)));
        f.settle();
        QVERIFY(f.player->playing());
        retype(field, QStringLiteral("30"));
        f.settle();
        QCOMPARE(notices.count(), 0);
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(),
                 QStringLiteral("4-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track."));
        QVERIFY(!f.session.at(0).loopEnabled);
        QVERIFY(!f.player->playing());
        // Enter again and the focus leaving: the value was already finished.
        QTest::keyClick(field, Qt::Key_Return);
        f.window->setFocus();
        f.settle();
        QCOMPARE(notices.count(), 1);
    }

    // An invalid tempo leaves the metronome off, not pressed, until it is switched on again.
    void invalidTempoSwitchesTheMetronomeOff() {
        WindowFixture f;
        f.addReadyTrack(QStringLiteral("clicks.wav"), 4.0, 120, QStringLiteral("A Minor"));
        RoundButton* metronome = f.find<RoundButton>("metronome");
        QTest::mouseClick(metronome, Qt::LeftButton);
        f.settle();
        QVERIFY(f.player->metronomeOn());
        auto* field = f.find<QLineEdit>("bpm");

        // On the way to 128, "1" and "12" are not valid: never shown pressed meanwhile.
        retype(field, QStringLiteral("1"));
        f.settle();
        QVERIFY(!metronome->isEnabled());
        QVERIFY(!accessibility::state(metronome, accessibility::State::Pressed));
        QTest::keyClicks(field, QStringLiteral("28"));
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        QVERIFY(f.player->metronomeOn());
        QVERIFY(accessibility::state(metronome, accessibility::State::Pressed));

        retype(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        QVERIFY(!f.player->metronomeOn());
        QVERIFY(!accessibility::state(metronome, accessibility::State::Pressed));
        QVERIFY(!f.find<QWidget>("transport-mix")->isVisible());
        retype(field, QStringLiteral("120"));
        QTest::keyClick(field, Qt::Key_Return);
        f.settle();
        QVERIFY(metronome->isEnabled());
        QVERIFY(!f.player->metronomeOn());
        QVERIFY(!accessibility::state(metronome, accessibility::State::Pressed));
        QTest::mouseClick(metronome, Qt::LeftButton);
        f.settle();
        QVERIFY(f.player->metronomeOn());
    }

    // The field is named for a screen reader, in both languages.
    void fieldHasAName() {
        WindowFixture de;
        de.window->editorPanel()->ensureContent();
        QCOMPARE(de.find<QLineEdit>("bpm")->accessibleName(), QStringLiteral("TEMPO / BPM"));
        WindowFixture en{QStringLiteral("en")};
        en.window->editorPanel()->ensureContent();
        QCOMPARE(en.find<QLineEdit>("bpm")->accessibleName(), QStringLiteral("TEMPO / BPM"));
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::TempoFieldTest)
#include "tempo_field_test.moc"
