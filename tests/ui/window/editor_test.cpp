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
#include "ui/controls/popup_manager.h"
#include "ui/window/analysis_cards.h"
#include "ui/window/key_details_panel.h"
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

// A result that detected E Minor, with G Major and B Minor as the next candidates.
AnalysisOutcome eMinorResult() {
    AnalysisResult result;
    result.bpm = 120;
    result.key = QStringLiteral("E Minor");
    result.essentiaKey = QStringLiteral("E Minor");
    result.alternatives = {QStringLiteral("G Major"), QStringLiteral("B Minor")};
    result.tuningFrequency = 440;
    result.keyConflict = true;
    // It moves to the relative major for a while.
    result.tonalSegments = {{0, 45, QStringLiteral("E Minor"), std::nullopt, std::nullopt},
                            {45, 60, QStringLiteral("G Major"), std::nullopt, std::nullopt},
                            {60, 75, QStringLiteral("E Minor"), std::nullopt, std::nullopt}};
    return AnalysisSuccess{120, QStringLiteral("E Minor"), result};
}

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

    // A track with an analysis note and one without: the waveform sits at the same height,
    // so switching between them does not make the editor jump.
    void editorKeepsItsPlaceWithAndWithoutANote() {
        WindowFixture f;
        f.session.add({fixtures::tone(QStringLiteral("noted.wav"), 1.0, 44100, 2),
                       fixtures::tone(QStringLiteral("plain.wav"), 1.0, 44100, 2)});
        f.settle();
        AnalysisOutcome withNote = eMinorResult();
        std::get<AnalysisSuccess>(withNote).result.tempoConsensus = true;  // "BPM bestätigt"
        f.session.stage->answer(withNote);
        f.settle();
        f.session.stage->answer(eMinorResult());
        f.settle();
        const auto waveTop = [&](int index) {
            f.session.session->select(f.session.at(index).id);
            f.settle();
            QCoreApplication::processEvents();
            return f.find<QWidget>("wave")->mapTo(f.window.get(), QPoint(0, 0)).y();
        };
        const int noted = waveTop(0);
        QVERIFY(!f.find<QLabel>("analysis-note")->text().isEmpty());
        const int plain = waveTop(1);
        QVERIFY2(f.find<QLabel>("analysis-note")->text().isEmpty(), qPrintable(f.find<QLabel>("analysis-note")->text()));
        QCOMPARE(plain, noted);
    }

    // The key card's open list as drawn in the window: its body and an ordinary row in the
    // list colour, the selected row in its own, over the editor's own background.
    void keyListPixelsInTheCard() {
        WindowFixture f;
        f.addReadyTrack(QStringLiteral("key.wav"), 1.0, 120, QStringLiteral("A Minor"));
        auto* select = f.find<Select>("key");
        QTest::mouseClick(select, Qt::LeftButton);
        f.settle();
        QVERIFY(select->isOpen());
        QCoreApplication::processEvents();
        const QImage image = f.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto rowBackground = [&](const QString& value) {
            for (const SelectItem* item : select->items())
                if (item->value() == value)
                    return QColor(image.pixel(item->mapTo(f.window.get(), QPoint(item->width() - 40, item->height() / 2))))
                               .rgb() & 0xffffff;
            return QRgb(0);
        };
        QCOMPARE(rowBackground(QStringLiteral("A Major")), QRgb(0x151815));  // in view above the selected row
        QCOMPARE(rowBackground(QStringLiteral("A Minor")), QRgb(0x20251f));
        const QWidget* list = select->list();
        QCOMPARE(QColor(image.pixel(list->mapTo(f.window.get(), QPoint(3, list->height() / 2)))).rgb() & 0xffffff,
                 QRgb(0x151815));
    }

    // The info button after the key name opens the popover with the next and harmonic keys
    // in the shown spelling; Escape, a press outside and the button close it; a busy track
    // hides the button and closes the popover.
    void keyDetailsPopover() {
        WindowFixture f;
        f.session.add({fixtures::tone(QStringLiteral("key.wav"), 1.0, 44100, 2)});
        f.settle();
        f.session.stage->answer(eMinorResult());
        f.settle();
        auto* popover = f.window->findChild<AnalysisCards*>()->keyDetails();
        Button* info = popover->button();
        auto* select = f.find<Select>("key");
        QVERIFY(info->isVisible());
        QCOMPARE(info->toolTip(), QStringLiteral("Nächste und harmonisch passende Tonarten"));
        // 10 px after the end of the key name, following its width.
        QCOMPARE(info->x(), select->x() + select->shownTextRight() + 10);
        QVERIFY(!accessibility::state(info, accessibility::State::Expanded));

        QTest::mouseClick(info, Qt::LeftButton);
        f.settle();
        KeyDetailsPanel* panel = popover->panel();
        QVERIFY(panel != nullptr && panel->isVisible());
        QCOMPARE(panel->objectName(), QStringLiteral("key-more"));
        QVERIFY(accessibility::state(info, accessibility::State::Expanded));
        QCOMPARE(panel->chips("key-next"), QStringList({"G Major", "B Minor"}));
        QCOMPARE(panel->chips("key-harmonic"), QStringList({"G Major", "B Minor", "A Minor"}));
        QCOMPARE(panel->sectionLines(),
                 QStringList({"0:00–0:45 · E Minor", "0:45–1:00 · G Major", "1:00–1:15 · E Minor"}));
        QCOMPARE(panel->findChild<QLabel*>("key-notes")->text(), QStringLiteral("Analyseverfahren widersprechen sich"));

        // The user sets G Major by hand: the detected key comes first among the next keys.
        select->source()->pick(QStringLiteral("G Major"));
        f.settle();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->chips("key-next"), QStringList({"E Minor", "B Minor"}));
        QCOMPARE(panel->chips("key-harmonic"), QStringList({"E Minor", "D Major", "C Major"}));
        // Flats on the chips too; a press on the button closes it.
        select->source()->pick(QStringLiteral("F# Major"));
        f.settle();
        QTest::mouseClick(f.find<QAbstractButton>("key-flat"), Qt::LeftButton);
        f.settle();
        QVERIFY2(!panel->isVisible(), "a press outside closes the popover");
        QTest::mouseClick(info, Qt::LeftButton);
        f.settle();
        QCOMPARE(panel->chips("key-harmonic"), QStringList({"Eb Minor", "Db Major", "B Major"}));
        QTest::mouseClick(info, Qt::LeftButton);
        f.settle();
        QVERIFY(!panel->isVisible());
        QVERIFY(!accessibility::state(info, accessibility::State::Expanded));
        QTest::mouseClick(info, Qt::LeftButton);
        f.settle();
        QTest::keyClick(info, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(!accessibility::state(info, accessibility::State::Expanded));

        // Busy: hidden and closed, and closed it stays once the analysis is back.
        QTest::mouseClick(info, Qt::LeftButton);
        f.settle();
        QVERIFY(panel->isVisible());
        QTest::mouseClick(f.find<Button>("reanalyze"), Qt::LeftButton);
        f.settle();
        QVERIFY(!info->isVisible());
        QVERIFY(!panel->isVisible());
        f.session.stage->answer(eMinorResult());
        f.settle();
        QVERIFY(info->isVisible());
        QVERIFY(!panel->isVisible());
    }

    void halfAndDouble() {
        const struct {
            const char* typed;
            const char* button;
            double stored;
            const char* shown;
        } kCases[] = {
            {"240.25", "half", 120.13, "120.13"}, {"30", "half", 20, "20"},  {"300", "double", 400, "400"},
            {"128", "double", 256, "256"},        {"", "double", 0, ""},     {"90", "three-halves", 135, "135"},
            {"128", "two-thirds", 85.33, "85.33"}, {"", "two-thirds", 0, ""},
        };
        WindowFixture f;
        twoReadyTracks(f);
        auto* field = f.find<QLineEdit>("bpm");
        auto* pair = f.window->findChild<Segmented*>("tempo-multiply");
        QCOMPARE(pair->accessibleName(), QStringLiteral("Tempo halbieren oder verdoppeln"));
        QCOMPARE(f.find<QAbstractButton>("half")->toolTip(), QStringLiteral("Halbes Tempo"));
        QCOMPARE(f.window->findChild<Segmented*>("tempo-thirds")->accessibleName(), QStringLiteral("Tempo mal 3/2 oder 2/3"));
        for (const auto& c : kCases) {
            typeInto(field, QString::fromLatin1(c.typed));
            f.settle();
            QTest::mouseClick(f.find<QAbstractButton>(c.button), Qt::LeftButton);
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
            MainWindow window({*f.session.session, chooser, nullptr, KeyNotation::Sharp, "1.1.0", &preferences},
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
            // The wheel codes: one button pressed over both groups, every key relabelled.
            auto* camelot = window.findChild<QAbstractButton*>("key-camelot");
            QCOMPARE(camelot->text(), QStringLiteral("8A"));
            QCOMPARE(camelot->toolTip(), QStringLiteral("Tonart als Camelot-Code anzeigen (8A = A Minor)"));
            QTest::mouseClick(camelot, Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(accessibility::state(camelot, accessibility::State::Pressed));
            QVERIFY(!accessibility::state(flat, accessibility::State::Pressed));
            QVERIFY(!accessibility::state(sharp, accessibility::State::Pressed));
            QCOMPARE(window.findChild<Select*>("key")->text(), QStringLiteral("12A"));
            QCOMPARE(window.sessionPanel()->row(f.session.at(0).id)->metaLabel()->text(), QStringLiteral("120 BPM · 12A"));
            QCOMPARE(window.findChild<Select*>("key")->source()->options().at(20).text, QStringLiteral("8A"));  // A Minor
            QTest::mouseClick(window.findChild<QAbstractButton*>("key-open-key"), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(window.findChild<Select*>("key")->text(), QStringLiteral("5m"));
            QCOMPARE(f.session.at(0).key, QStringLiteral("C# Minor"));
            QVERIFY(!f.session.at(0).keyManual);
        }
        // An older build reads the spelling chosen last; this one the notation.
        QCOMPARE(preferences.read(QStringLiteral("kvn-key-spelling")), std::optional<QString>(QStringLiteral("flat")));
        QCOMPARE(preferences.read(QStringLiteral("kvn-key-notation")), std::optional<QString>(QStringLiteral("open-key")));
    }

    // The fine measurement is offered under the tempo field when it differs from the shown
    // tempo; a click sets it as typing would and the chip goes.
    void fineTempoChip() {
        WindowFixture f;
        f.session.add({fixtures::tone(QStringLiteral("fine.wav"), 1.0, 44100, 2)});
        f.settle();
        AnalysisResult result;
        result.bpm = 151;
        result.fineTempo = FineTempo{148.01, 0.99, 240, 148.0};
        f.session.stage->answer(AnalysisSuccess{151, QStringLiteral("A Minor"), result});
        f.settle();
        auto* chip = f.find<QAbstractButton>("tempo-fine");
        QVERIFY(chip->isVisible());
        QCOMPARE(chip->text(), QStringLiteral("Feinmessung: 148 BPM"));
        QCOMPARE(chip->toolTip(), QStringLiteral("Über alle Beats des Tracks gemessen; ein Klick übernimmt das Tempo"));
        QTest::mouseClick(chip, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.session.at(0).bpm, 148.0);
        QVERIFY(f.session.at(0).bpmManual);
        QCOMPARE(f.find<QLineEdit>("bpm")->text(), QStringLiteral("148"));
        QVERIFY(!chip->isVisible());
        QCOMPARE(f.find<QLabel>("tempo-status")->text(), QStringLiteral("Manuell festgelegt"));
        // Back to the shown tempo by hand: offered again.
        QTest::mouseClick(f.find<QAbstractButton>("double"), Qt::LeftButton);
        f.settle();
        QVERIFY(chip->isVisible());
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
        QVERIFY(!f.window->findChild<Segmented*>("tempo-thirds")->isEnabled());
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

        // The same threshold again says the same; no stable start says so instead.
        QTest::mouseClick(apply, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.window->notice()->text(), QStringLiteral("Startpunkt neu erkannt und als Sample 0 gesetzt."));
        f.session.add({fixtures::cached(QStringLiteral("editor-quiet.wav"), [](const QString& path) {
            return fixtures::run(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "1", "-y", path});
        })});
        f.settle();
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        f.session.session->select(f.session.at(1).id);
        f.settle();
        QTest::mouseClick(apply, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.window->notice()->text(),
                 QStringLiteral("Kein stabiler Anfang erkannt. Passe die Stille-Schwelle an und analysiere Sample 0 erneut."));
        QCOMPARE(f.session.at(1).start, 0);
    }

    // What a busy track leaves usable: the Sample 0 controls, zoom and gain; the tempo and
    // key edits, reanalyse and remove are off, and the key details, bars and tuning hidden.
    void controlStatesWhileBusy() {
        enum class Phase { Queued, Analysing, CrossChecking, Ready };
        const struct {
            Phase phase;
            const char* note;
            const char* reanalyzeLabel;
        } kCases[] = {
            {Phase::Queued, "Wartet auf erneute Analyse …", "Analyse vorgemerkt"},
            {Phase::Analysing, "Analyse vorbereiten …", "Analyse läuft …"},
            {Phase::CrossChecking, "Tonart wird unabhängig gegengeprüft …", "Analyse läuft …"},
            {Phase::Ready, "", "Erneut analysieren"},
        };
        for (const auto& c : kCases) {
            WindowFixture f;
            twoReadyTracks(f);
            // The second track is being analysed, so the first waits in the queue.
            f.session.session->select(f.session.at(1).id);
            f.settle();
            QTest::mouseClick(f.find<Button>("reanalyze"), Qt::LeftButton);
            f.settle();
            f.session.session->select(f.session.at(0).id);
            f.settle();
            QTest::mouseClick(f.find<Button>("reanalyze"), Qt::LeftButton);
            f.settle();
            QCOMPARE(f.session.at(0).status, TrackStatus::Queued);
            if (c.phase != Phase::Queued) {
                f.session.stage->answer(eMinorResult());  // the second track's
                f.settle();
                QCOMPARE(f.session.at(0).status, TrackStatus::Analyzing);
            }
            if (c.phase == Phase::CrossChecking) {
                f.session.stage->pending.front().callbacks.progress(90, QStringLiteral("Tonart gegenprüfen"));
                f.settle();
            }
            if (c.phase == Phase::Ready) {
                f.session.stage->answer(eMinorResult());
                f.settle();
            }
            const bool busy = c.phase != Phase::Ready;
            const QString phase = QString::number(static_cast<int>(c.phase));
            QCOMPARE(f.find<QLabel>("analysis-note")->text(), QString::fromUtf8(c.note));
            QCOMPARE(f.find<Button>("reanalyze")->text(), QString::fromUtf8(c.reanalyzeLabel));
            QCOMPARE(accessibility::state(f.find<Button>("reanalyze"), accessibility::State::Busy), busy);
            for (const char* name : {"bpm", "half", "double", "key", "reanalyze", "remove"})
                QVERIFY2(f.find<QWidget>(name)->isEnabled() == !busy, qPrintable(phase + " " + name));
            for (const char* name : {"threshold", "auto-trim", "wave-zoom", "wave-gain", "key-sharp", "key-flat"})
                QVERIFY2(f.find<QWidget>(name)->isEnabled(), qPrintable(phase + " " + name));
            for (const char* name : {"key-info", "key-tuning", "tempo-confidence", "key-confidence"})
                QVERIFY2(f.find<QWidget>(name)->isVisible() == !busy, qPrintable(phase + " " + name));
            if (busy) {
                QCOMPARE(f.find<QLabel>("tempo-status")->text(), QStringLiteral("Analyse läuft"));
                QCOMPARE(f.find<QLabel>("key-status")->text(), QStringLiteral("Analyse läuft"));
            }
            // Selecting the other track and back never counts as an edit.
            QVERIFY(!f.session.at(0).bpmManual);
            QVERIFY(!f.session.at(0).keyManual);
        }
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::EditorTest)
#include "editor_test.moc"
