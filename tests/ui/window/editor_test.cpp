// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The editor's tempo card, spelling switch and Sample 0 controls, driven as a user would:
// keystrokes, button clicks, then what the track stores and what the window shows.

#include "fixtures.h"
#include "window_harness.h"

#include "session/preferences.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/notice.h"
#include "ui/controls/segmented.h"
#include "ui/controls/select.h"
#include "ui/controls/select_source.h"
#include "ui/window/analysis_cards.h"
#include "ui/window/session_panel.h"
#include "ui/window/track_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace korvani {

using testing::WindowFixture;

namespace {

// Two ready tracks, the first selected.
void twoReadyTracks(WindowFixture& f) {
    f.session.add({fixtures::tone(QStringLiteral("edit-a.wav"), 1.0, 44100, 2),
                   fixtures::tone(QStringLiteral("edit-b.wav"), 1.0, 44100, 2)});
    f.settle();
    f.session.stage->answer(testing::success(120, QStringLiteral("C# Minor")));
    f.settle();
    f.session.stage->answer(testing::success(90, QStringLiteral("A Major")));
    f.settle();
    f.session.session->select(f.session.at(0).id);
    f.settle();
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

QString labelText(WindowFixture& f, const char* name) { return f.find<QLabel>(QString::fromLatin1(name))->text(); }

QString rowMetaOf(WindowFixture& f, int index) {
    return f.window->sessionPanel()->row(f.session.at(index).id)->metaLabel()->text();
}

}  // namespace

class EditorTest : public QObject {
    Q_OBJECT

private slots:
    void typingStoresWhatIsTypedAndKeepsTheText() {
        WindowFixture f;
        twoReadyTracks(f);
        auto* field = f.find<QLineEdit>("bpm");
        QCOMPARE(field->text(), QStringLiteral("120"));
        QVERIFY(!f.session.at(0).bpmManual);

        typeInto(field, QStringLiteral("128.456"));
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 128.456);
        QVERIFY(f.session.at(0).bpmManual);
        QCOMPARE(field->text(), QStringLiteral("128.456"));  // never rewritten while typing
        QCOMPARE(rowMetaOf(f, 0), QStringLiteral("128.46 BPM · C# Minor"));
        QCOMPARE(f.find<QLabel>("tempo-status")->text(), QStringLiteral("Manuell festgelegt"));
        QVERIFY(!f.find<QWidget>("tempo-confidence")->isVisible());

        // Keystroke by keystroke: "12" stores 12, "128." stays on screen.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("12"));
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 12.0);
        QCOMPARE(f.find<QLabel>("ready-count")->text(), QStringLiteral("1 bereit"));  // 12 is no valid tempo
        QTest::keyClicks(field, QStringLiteral("8."));
        f.settle();
        QCOMPARE(field->text(), QStringLiteral("128."));
        QCOMPARE(f.session.at(0).bpm, 128.0);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 0.0);
        QCOMPARE(field->text(), QString());

        // Selecting another track and back shows the stored value with two decimals; a value
        // set from code is no user edit.
        typeInto(field, QStringLiteral("128.456"));
        f.settle();
        QTest::mouseClick(f.window->sessionPanel()->row(f.session.at(1).id), Qt::LeftButton);
        f.settle();
        QCOMPARE(field->text(), QStringLiteral("90"));
        QVERIFY(!f.session.at(1).bpmManual);
        QTest::mouseClick(f.window->sessionPanel()->row(f.session.at(0).id), Qt::LeftButton);
        f.settle();
        QCOMPARE(field->text(), QStringLiteral("128.46"));
    }

    // A pick in the key selector is the user's key; "Bitte wählen" empties it and the track
    // can no longer be exported.
    void keyChoice() {
        WindowFixture f;
        twoReadyTracks(f);
        auto* select = f.find<Select>("key");
        QCOMPARE(select->text(), QStringLiteral("C# Minor"));
        QCOMPARE(labelText(f, "ready-count"), QStringLiteral("2 bereit"));
        select->source()->pick(QStringLiteral("F# Major"));
        f.settle();
        QCOMPARE(f.session.at(0).key, QStringLiteral("F# Major"));
        QVERIFY(f.session.at(0).keyManual);
        QCOMPARE(f.find<QLabel>("key-status")->text(), QStringLiteral("Manuell festgelegt"));
        QVERIFY(!f.find<QWidget>("key-confidence")->isVisible());
        QCOMPARE(rowMetaOf(f, 0), QStringLiteral("120 BPM · F# Major"));
        select->source()->pick(QString());
        f.settle();
        QCOMPARE(f.session.at(0).key, QString());
        QCOMPARE(select->text(), QStringLiteral("Bitte wählen"));
        QCOMPARE(labelText(f, "ready-count"), QStringLiteral("1 bereit"));
        // Busy: the selector takes no picks.
        QTest::mouseClick(f.find<Button>("reanalyze"), Qt::LeftButton);
        f.settle();
        QVERIFY(!select->source()->isEnabled());
        QVERIFY(!select->source()->pick(QStringLiteral("A Minor")));
        f.session.stage->answer(testing::success(121, QStringLiteral("A Minor")));
        f.settle();
        QCOMPARE(select->text(), QStringLiteral("A Minor"));
        QVERIFY(!f.session.at(0).keyManual);
    }

    void halfAndDouble() {
        const struct {
            const char* typed;
            int button;  // 0 half, 1 double
            double stored;
            const char* shown;
        } kCases[] = {
            {"240.25", 0, 120.13, "120.13"}, {"30", 0, 20, "20"}, {"300", 1, 400, "400"},
            {"128", 1, 256, "256"},          {"", 1, 0, ""},
        };
        WindowFixture f;
        twoReadyTracks(f);
        auto* field = f.find<QLineEdit>("bpm");
        auto* pair = f.window->findChild<Segmented*>("tempo-multiply");
        QCOMPARE(pair->accessibleName(), QStringLiteral("Tempo halbieren oder verdoppeln"));
        QCOMPARE(f.find<QAbstractButton>("half")->toolTip(), QStringLiteral("Halbes Tempo"));
        for (const auto& c : kCases) {
            typeInto(field, QString::fromLatin1(c.typed));
            f.settle();
            QTest::mouseClick(pair->button(c.button), Qt::LeftButton);
            f.settle();
            QCOMPARE(f.session.at(0).bpm, c.stored);
            QCOMPARE(field->text(), QString::fromLatin1(c.shown));
        }
    }

    // Flats on screen, sharps in storage; the choice survives a restart.
    void spellingSwitch() {
        MemoryPreferences preferences;
        {
            WindowFixture f;
            f.window.reset();
            testing::FakeFileChooser chooser;
            MainWindow window({*f.session.session, chooser, nullptr, KeySpelling::Sharp, "1.1.0", &preferences},
                              QStringLiteral("de"));
            window.show();
            f.session.add({fixtures::tone(QStringLiteral("flat.wav"), 1.0, 44100, 2)});
            f.settle();
            f.session.stage->answer(testing::success(120, QStringLiteral("C# Minor")));
            f.settle();
            QCoreApplication::processEvents();
            auto* flat = window.findChild<QAbstractButton*>("key-flat");
            auto* sharp = window.findChild<QAbstractButton*>("key-sharp");
            QVERIFY(accessibility::state(sharp, accessibility::State::Pressed));
            QTest::mouseClick(flat, Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(accessibility::state(flat, accessibility::State::Pressed));
            QCOMPARE(window.findChild<Select*>("key")->text(), QStringLiteral("Db Minor"));
            QCOMPARE(window.sessionPanel()->row(f.session.at(0).id)->metaLabel()->text(), QStringLiteral("120 BPM · Db Minor"));
            QCOMPARE(f.session.at(0).key, QStringLiteral("C# Minor"));  // stored with sharps
            QVERIFY(!f.session.at(0).keyManual);
            QVERIFY(!f.session.at(0).bpmManual);
        }
        QCOMPARE(preferences.read(QStringLiteral("kvn-key-spelling")), std::optional<QString>(QStringLiteral("flat")));
    }

    // The threshold toggles only store the threshold; the apply button detects again and
    // says so. Both stay usable while the track is busy; the tempo edits do not.
    void sampleZeroControlsAndBusyStates() {
        WindowFixture f;
        f.session.add({fixtures::tone(QStringLiteral("trim.wav"), 1.0, 44100, 2)});
        f.settle();
        auto* group = f.window->findChild<Segmented*>("threshold");
        auto* apply = f.find<Button>("auto-trim");
        QCOMPARE(group->accessibleName(), QStringLiteral("Threshold für Sample 0"));
        QCOMPARE(group->pressed(), 1);  // −60 dB
        QCOMPARE(group->button(0)->toolTip(), QString::fromUtf8("\u221272 dB · empfindlich"));
        // Busy (analysing): tempo edits off, Sample 0 controls on.
        QVERIFY(!f.find<QLineEdit>("bpm")->isEnabled());
        QVERIFY(!f.window->findChild<Segmented*>("tempo-multiply")->isEnabled());
        QVERIFY(group->isEnabled());
        QVERIFY(apply->isEnabled());

        const std::int64_t start = f.session.at(0).start;
        QTest::mouseClick(group->button(2), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.session.at(0).threshold, -48.0);
        QCOMPARE(f.session.at(0).start, start);  // not detected again
        QCOMPARE(group->pressed(), 2);
        QTest::mouseClick(apply, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.window->notice()->text(), QStringLiteral("Startpunkt neu erkannt und als Sample 0 gesetzt."));
        QVERIFY(f.find<QLabel>("trim-info")->text().startsWith(QStringLiteral("Sample 0 automatisch · ")));
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        QVERIFY(f.find<QLineEdit>("bpm")->isEnabled());
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::EditorTest)
#include "editor_test.moc"
