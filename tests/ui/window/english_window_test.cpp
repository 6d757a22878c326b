// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The English window through the empty, busy, ready and error states, with the About dialog
// and a notice shown: no German text, tooltip, accessible name or placeholder is left.

#include "fixtures.h"
#include "window_harness.h"

#include "ui/controls/button.h"
#include "ui/controls/notice.h"
#include "ui/i18n/shown_text.h"
#include "ui/i18n/translate.h"
#include "ui/window/about_dialog.h"
#include "ui/window/session_panel.h"
#include "ui/window/track_row.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace korvani {

using testing::WindowFixture;

namespace {

// Every text of the window that a German original could still be showing in.
QStringList leftovers(QWidget* window) {
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        const QString texts[] = {widget->property("text").toString(), widget->toolTip(), widget->accessibleName(),
                                 widget->property("placeholderText").toString()};
        for (const QString& text : texts) {
            // A text the translation still changes is one it knows as German.
            if (!text.isEmpty() && translateText(text, QStringLiteral("en")) != text)
                found << QStringLiteral("%1 (%2): %3").arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), text);
        }
    }
    return found;
}

QString findText(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text) return text;
    return {};
}

}  // namespace

class EnglishWindowTest : public QObject {
    Q_OBJECT

private slots:
    void noGermanLeftInAnyState() {
        WindowFixture f(QStringLiteral("en"));
        QCoreApplication::processEvents();
        QVERIFY2(leftovers(f.window.get()).isEmpty(), qPrintable(leftovers(f.window.get()).join(u'\n')));
        QCOMPARE(findText(f.window.get(), QStringLiteral("No tracks yet.")), QStringLiteral("No tracks yet."));
        QCOMPARE(f.find<Button>("choose")->text(), QStringLiteral("Add track"));
        QCOMPARE(f.find<QWidget>("dropzone")->accessibleName(), QStringLiteral("Add audio files"));
        QCOMPARE(f.find<Button>("about-button")->toolTip(), QStringLiteral("About & licenses"));

        // Busy: one track analysing, one queued, one failed before decoding.
        const QString broken = fixtures::scratchDir() + QStringLiteral("/Intro Take 2.mp3");
        const std::uint8_t junk[] = {1, 2, 3, 4};
        QVERIFY(fixtures::writeBytes(broken, junk));
        f.session.add({fixtures::tone(QStringLiteral("en-a.wav"), 1.0, 44100, 2),
                       fixtures::tone(QStringLiteral("en-b.wav"), 1.0, 44100, 1), broken});
        f.settle();
        f.session.stage->pending.front().callbacks.progress(40, QStringLiteral("Abschnitt 2/5 analysieren …"));
        f.settle();
        QTest::qWait(20);
        QVERIFY2(leftovers(f.window.get()).isEmpty(), qPrintable(leftovers(f.window.get()).join(u'\n')));
        QCOMPARE(f.find<Button>("reanalyze")->text(), QStringLiteral("Analyzing …"));
        QCOMPARE(f.find<Button>("remove")->accessibleName(), QStringLiteral("Remove track"));

        // Ready and error.
        f.session.stage->answer(testing::success(128.25, QStringLiteral("D# Minor")));
        f.settle();
        f.session.stage->answer(testing::failure(QStringLiteral("Analyse konnte nicht gestartet werden.")));
        f.settle();
        QTest::qWait(20);
        QVERIFY2(leftovers(f.window.get()).isEmpty(), qPrintable(leftovers(f.window.get()).join(u'\n')));
        QCOMPARE(f.find<QLabel>("ready-count")->text(), QStringLiteral("1 ready"));
        QCOMPARE(f.find<Button>("reanalyze")->text(), QStringLiteral("Reanalyze"));
        // The last failure's notice keeps the file name and gives the reason in English.
        QVERIFY2(f.window->notice()->text().startsWith(QStringLiteral("Intro Take 2.mp3: No valid MP3 detected.")),
                 qPrintable(f.window->notice()->text()));

        // The About dialog and a notice set while the window runs.
        f.window->openAbout();
        f.window->showNotice(shown(QStringLiteral("Bitte warte, bis die Analyse abgeschlossen ist.")));
        QTest::qWait(20);
        QVERIFY2(leftovers(f.window.get()).isEmpty(), qPrintable(leftovers(f.window.get()).join(u'\n')));
        QCOMPARE(f.window->notice()->text(), QStringLiteral("Wait until the analysis is complete."));
        QCOMPARE(f.window->aboutDialog()->closeButton()->accessibleName(), QStringLiteral("Close About"));
        // The shipped components say in English what they do here, with no source paths.
        QStringList shipped;
        for (const QLabel* label : f.window->aboutDialog()->findChild<QWidget*>("about-shipped")->findChildren<QLabel*>())
            shipped.append(label->text());
        const QString all = shipped.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("interface, events, settings, network")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("tempo, key and tuning analysis · AGPL-3.0-or-later")));
        QVERIFY(!all.contains(QStringLiteral("src/")));
        QVERIFY(!all.contains(QStringLiteral("Oberfläche")));
    }

    // The texts are made when the model is drawn, never while painting: painting the whole
    // window, open menus and hidden nodes included, makes no text at all.
    void paintingMakesNoText() {
        WindowFixture f(QStringLiteral("en"));
        f.window->resize(1440, 840);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        for (int i = 0; i < 12; ++i)
            f.session.add({fixtures::tone(QStringLiteral("paint-%1.wav").arg(i), 1.0, 44100, 2)});
        f.settle();
        f.session.stage->pending.front().callbacks.progress(40, QStringLiteral("Abschnitt 2/5 analysieren"));
        f.settle();
        f.window->openAbout();
        QCoreApplication::processEvents();

        const std::uint64_t made = shownTextsMade();
        f.window->grab();
        for (QWidget* widget : f.window->findChildren<QWidget*>()) widget->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(shownTextsMade(), made);

        // What no paint reaches is in English too: the rows scrolled out of view, the hidden
        // key meter.
        for (TrackRow* row : f.window->findChildren<TrackRow*>()) {
            QVERIFY(!row->metaLabel()->text().isEmpty());
            QCOMPARE(translateText(row->metaLabel()->text(), QStringLiteral("en")), row->metaLabel()->text());
        }
        QCOMPARE(f.find<QWidget>("key-confidence")->accessibleName(), QStringLiteral("Key detection confidence"));
    }

    // The key meter reads its tier as its value and is named by it, with the word for key in
    // the window's language.
    void keyMeterReadsItsTier() {
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("de")}) {
            WindowFixture f(language);
            f.session.add({fixtures::tone(QStringLiteral("meter.wav"), 1.0, 44100, 2)});
            f.settle();
            AnalysisResult result;
            result.bpm = 120;
            result.key = QStringLiteral("A Minor");
            result.keyStrength = 0.8;
            result.keyAgreement = 0.9;
            f.session.stage->answer(AnalysisSuccess{120, QStringLiteral("A Minor"), result});
            f.settle();
            auto* meter = f.find<QWidget>("key-confidence");
            const QString tier = f.find<QLabel>("key-status")->text();
            QVERIFY(!meter->isHidden());
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(meter);
            QCOMPARE(face->text(QAccessible::Value), tier);
            QCOMPARE(face->text(QAccessible::Name),
                     (language == QLatin1String("en") ? QStringLiteral("Key: ") : QStringLiteral("Tonart: ")) + tier);
        }
    }

    // A failed file's notice keeps the name even when the name reads like our own sentences:
    // only the reason is translated.
    void failedFileKeepsItsNameInTheNotice() {
        WindowFixture f(QStringLiteral("en"));
        const QString name = QStringLiteral("Export abgebrochen. Bereit.mp3");
        const QString broken = fixtures::scratchDir() + QLatin1Char('/') + name;
        const std::uint8_t junk[] = {1, 2, 3, 4};
        QVERIFY(fixtures::writeBytes(broken, junk));
        f.session.add({broken});
        f.settle();
        QTest::qWait(20);
        QVERIFY2(f.window->notice()->text().startsWith(name + QStringLiteral(": No valid MP3 detected.")),
                 qPrintable(f.window->notice()->text()));
    }

    void germanWindowIsLeftAlone() {
        WindowFixture f(QStringLiteral("de"));
        QCOMPARE(f.find<Button>("choose")->text(), QStringLiteral("Track hinzufügen"));
        f.window->showNotice(shown(QStringLiteral("Export abgebrochen.")));
        QTest::qWait(20);
        QCOMPARE(f.window->notice()->text(), QStringLiteral("Export abgebrochen."));
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::EnglishWindowTest)
#include "english_window_test.moc"
