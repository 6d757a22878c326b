// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The main window under the offscreen platform: the empty session, the list's rows through
// every status, the heading's busy states, drops, the notice and the About dialog.

#include "fixtures.h"
#include "window_harness.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/button.h"
#include "ui/controls/drop_zone.h"
#include "ui/controls/notice.h"
#include "ui/controls/popup_manager.h"
#include "ui/controls/widgets.h"
#include "ui/window/about_dialog.h"
#include "ui/window/editor_panel.h"
#include "ui/window/session_panel.h"
#include "ui/window/track_row.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QAccessible>
#include <QTest>

#include <algorithm>
#include <span>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace korvani {

using testing::WindowFixture;

namespace {

QString labelText(const WindowFixture& f, const char* name) {
    const QLabel* label = f.find<QLabel>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// A drop of local files at the middle of `target`, as the platform delivers it.
bool dropFiles(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString wav(const char* name, double seconds = 1.0) {
    return fixtures::tone(QString::fromLatin1(name), seconds, 44100, 2);
}

QString broken() {
    const QString path = fixtures::scratchDir() + QStringLiteral("/broken.mp3");
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'};
    fixtures::writeBytes(path, junk);
    return path;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Header 58 px and status bar 26 px, each with its divider inside it: the main area is
    // the rest, 756 px of the 840 px window.
    void regionHeights() {
        WindowFixture f;
        QCOMPARE(f.window->size(), QSize(1440, 840));
        QCOMPARE(f.find<QWidget>("header")->height(), 58);
        QCOMPARE(f.find<QWidget>("statusbar")->height(), 26);
        QCOMPARE(f.find<QWidget>("main-area")->height(), 756);
        const QImage image = f.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QColor(image.pixel(700, 57)).rgb() & 0xffffff, QRgb(0x2b2e2c));
        QCOMPARE(QColor(image.pixel(700, 840 - 26)).rgb() & 0xffffff, QRgb(0x2b2f2c));
    }

    // Tab goes through the window as it reads: the header, the sidebar column (the add
    // button, then the rows, also those added later), then the editor; every stop is named.
    void tabOrderIsVisualAndNamed() {
        WindowFixture f;
        f.session.add({wav("tab-a.wav")});
        f.settle();
        f.session.stage->answer(testing::success(120, QStringLiteral("A Minor")));
        f.settle();
        f.session.add({wav("tab-b.wav")});
        f.settle();
        QStringList stops;
        QWidget* start = f.window->nextInFocusChain();
        QWidget* w = start;
        for (int i = 0; i < 1000; ++i) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == f.window.get()) {
                const auto* button = qobject_cast<const QAbstractButton*>(w);
                const QString name = !w->accessibleName().isEmpty() ? w->accessibleName()
                                     : button != nullptr              ? button->text()
                                                                      : QString();
                QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("an unnamed stop: ") + w->metaObject()->className()));
                stops << name;
            }
            w = w->nextInFocusChain();
            if (w == start) break;
        }
        // The whole order, so that an editor made later than the window still takes its
        // place after the empty editor's button.
        const QStringList expected = QStringLiteral(
            "Über & Lizenzen|Track hinzufügen|tab-a.wav|tab-b.wav|Erneut analysieren|Track entfernen|TEMPO / BPM|"
            "½|×2|×2/3|×3/2|A Minor|Nächste und harmonisch passende Tonarten|♯|♭|8A|1m|"
            "Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×|"
            "Wellenform vertikal vergrößern; Doppelklick setzt auf 1×|Ab Schnitt abspielen|Metronom|"
            "−72 dB|−60 dB|−48 dB|Sample 0 mit diesem Threshold neu analysieren|OFF|−6 dB|−8 dB").split(u'|');
        QCOMPARE(stops, expected);
        const auto at = [&](const QString& name) { return stops.indexOf(name); };
        QVERIFY2(at(QStringLiteral("Track hinzufügen")) >= 0, qPrintable(stops.join(u'|')));
        QCOMPARE(at(QStringLiteral("tab-a.wav")), at(QStringLiteral("Track hinzufügen")) + 1);
        QCOMPARE(at(QStringLiteral("tab-b.wav")), at(QStringLiteral("tab-a.wav")) + 1);
        QVERIFY(at(QStringLiteral("tab-b.wav")) < at(QStringLiteral("Erneut analysieren")));
        QVERIFY(at(QStringLiteral("TEMPO / BPM")) < at(QStringLiteral("Ab Schnitt abspielen")));
    }

    void emptySessionAndMinimumSize() {
        WindowFixture f;
        QCOMPARE(f.window->objectName(), QStringLiteral("main"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Korvani"));
        QCOMPARE(f.window->minimumSize(), QSize(1440, 840));
        f.window->resize(1000, 600);
        QCOMPARE(f.window->size(), QSize(1440, 840));
        f.window->resize(1600, 1000);
        QCOMPARE(f.window->size(), QSize(1600, 1000));

        QCOMPARE(labelText(f, "count"), QStringLiteral("00"));
        QCOMPARE(labelText(f, "ready-count"), QStringLiteral("0 bereit"));
        QVERIFY(f.find<QWidget>("library-empty")->isVisible());
        QVERIFY(!f.find<QWidget>("tracks")->isVisible());
        QVERIFY(!f.find<QAbstractButton>("export-all")->isEnabled());
        QCOMPARE(f.find<QAbstractButton>("export-all")->text(), QStringLiteral("Session als ZIP"));
        QVERIFY(f.find<QWidget>("editor-empty")->isVisible());
        // The track editor is made after the first frame (or with the first track); it
        // does not show before a track does.
        const auto* content = f.window->findChild<QWidget*>(QStringLiteral("editor-content"));
        QVERIFY(content == nullptr || !content->isVisible());
        QVERIFY(!f.find<QWidget>("toast")->isVisible());
        QVERIFY(!f.window->aboutDialog()->isVisible());
    }

    // Every refused file of a batch keeps its reason readable after the notice is gone: in
    // full in its row's tooltip and in what a screen reader reads for the row.
    void failedRowsKeepTheirReasons() {
        WindowFixture f;
        const QString dir = fixtures::scratchDir();
        const QString junk = dir + QStringLiteral("/refused-junk.mp3"), empty = dir + QStringLiteral("/refused-empty.wav"),
                      text = dir + QStringLiteral("/refused-text.flac");
        const std::uint8_t noise[] = {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'};
        fixtures::writeBytes(junk, noise);
        fixtures::writeBytes(empty, std::span<const std::uint8_t>());
        fixtures::writeBytes(text, noise);
        f.session.add({junk, empty, text});
        f.settle();
        QTRY_VERIFY(std::all_of(f.session.session->tracks().begin(), f.session.session->tracks().end(),
                                [](const Track& track) { return track.status == TrackStatus::Error; }));
        f.settle();
        for (const Track& track : f.session.session->tracks()) {
            TrackRow* row = f.window->sessionPanel()->row(track.id);
            QVERIFY(row != nullptr);
            QVERIFY(!track.message.isEmpty());
            const QString reason = track.file.name + QStringLiteral(": ") + track.message;
            QCOMPARE(row->toolTip(), reason);
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
            QVERIFY(read != nullptr);
            QCOMPARE(read->text(QAccessible::Name), track.file.name);
            QCOMPARE(read->text(QAccessible::Description), reason);
        }
        // A row that did not fail has no tooltip and reads its meta line.
        f.session.add({wav("fine.wav")});
        f.settle();
        const Track& fine = f.session.session->tracks().back();
        TrackRow* row = f.window->sessionPanel()->row(fine.id);
        QVERIFY(row->toolTip().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Description), row->metaLabel()->text());
    }

    // A row's texts stay where they are when its progress bar appears or goes.
    void rowTextsStayPutWithTheProgressBar() {
        WindowFixture f;
        f.session.add({wav("steady-a.wav"), wav("steady-b.wav")});
        f.settle();
        const auto& tracks = f.session.session->tracks();
        TrackRow* analysing = f.window->sessionPanel()->row(tracks[0].id);
        TrackRow* queued = f.window->sessionPanel()->row(tracks[1].id);
        QVERIFY(analysing->progressBar()->isVisible());
        QVERIFY(!queued->progressBar()->isVisible());
        QCOMPARE(analysing->metaLabel()->geometry(), queued->metaLabel()->geometry());
    }

    // One row per track with the progress bar only while decoding or analysing and the
    // remove button only for a track that failed before it had audio.
    void rowsForEveryStatus() {
        WindowFixture f;
        const QString a = wav("row-a.wav"), b = wav("row-b.wav"), c = wav("row-c.wav");
        f.session.add({broken(), a, b, c});
        f.settle();
        const auto& tracks = f.session.session->tracks();
        QCOMPARE(tracks.size(), std::size_t(4));
        QCOMPARE(tracks[0].status, TrackStatus::Error);
        QCOMPARE(tracks[1].status, TrackStatus::Analyzing);
        QCOMPARE(tracks[2].status, TrackStatus::Queued);
        SessionPanel* panel = f.window->sessionPanel();
        TrackRow* failed = panel->row(tracks[0].id);
        TrackRow* analysing = panel->row(tracks[1].id);
        TrackRow* queued = panel->row(tracks[2].id);
        QVERIFY(failed && analysing && queued);
        QVERIFY(failed->removeButton()->isVisible());
        QCOMPARE(failed->removeButton()->accessibleName(), QStringLiteral("broken.mp3 entfernen"));
        QVERIFY(!failed->progressBar()->isVisible());
        QVERIFY(analysing->progressBar()->isVisible());
        QCOMPARE(analysing->progressBar()->accessibleName(), QStringLiteral("Analysefortschritt"));
        QVERIFY(!analysing->removeButton()->isVisible());
        QVERIFY(!queued->progressBar()->isVisible());
        QCOMPARE(queued->metaLabel()->text(), QStringLiteral("Wartet auf Analyse"));
        QCOMPARE(labelText(f, "count"), QStringLiteral("04"));
        // The analysing track became selected: its row is pressed, the editor shows it.
        QVERIFY(accessibility::state(analysing, accessibility::State::Pressed));
        QVERIFY(!accessibility::state(queued, accessibility::State::Pressed));
        QVERIFY(f.find<QWidget>("editor-content")->isVisible());
        QCOMPARE(labelText(f, "track-name"), QStringLiteral("row-a"));

        f.session.stage->answer(testing::success(128.5, QStringLiteral("A# Minor")));
        f.settle();
        QCOMPARE(tracks[1].status, TrackStatus::Ready);
        QCOMPARE(analysing->metaLabel()->text(), QStringLiteral("128.5 BPM · A# Minor"));
        QVERIFY(!analysing->progressBar()->isVisible());
        QCOMPARE(labelText(f, "ready-count"), QStringLiteral("1 bereit"));
        QCOMPARE(panel->row(tracks[1].id), analysing);  // the same row, updated in place

        // A failed analysis keeps the audio: no remove button on its row.
        f.session.stage->answer(testing::failure(QStringLiteral("Analyse konnte nicht gestartet werden.")));
        f.settle();
        QCOMPARE(tracks[2].status, TrackStatus::Error);
        QVERIFY(!queued->removeButton()->isVisible());

        // The row's remove button takes the failed track out.
        QTest::mouseClick(failed->removeButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(tracks.size(), std::size_t(3));
        QCOMPARE(labelText(f, "count"), QStringLiteral("03"));
    }

    // A progress tick redraws the row in place and leaves the keyboard focus on it.
    void progressTickKeepsTheFocusedRow() {
        WindowFixture f;
        f.session.add({wav("focus-a.wav", 2.0), wav("focus-b.wav", 2.0)});
        f.settle();
        const QString first = f.session.session->tracks()[0].id;
        TrackRow* row = f.window->sessionPanel()->row(first);
        f.window->activateWindow();
        row->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), row);
        auto& pending = f.session.stage->pending.front();
        for (int step : {20, 45, 70}) {
            pending.callbacks.progress(step, QStringLiteral("Abschnitt 1/3 analysieren"));
            f.settle();
            QCOMPARE(f.window->sessionPanel()->row(first), row);
            QCOMPARE(QApplication::focusWidget(), row);
            QCOMPARE(row->progressBar()->value(), step);
        }
        // A click on a row selects its track.
        const QString second = f.session.session->tracks()[1].id;
        QTest::mouseClick(f.window->sessionPanel()->row(second), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.session.session->selectedId(), second);
        QVERIFY(f.find<QWidget>("editor-empty")->isVisible());  // queued: no audio yet
    }

    void headingButtonsWhileBusy() {
        WindowFixture f;
        f.session.add({wav("busy.wav")});
        f.settle();
        auto* reanalyze = f.find<Button>("reanalyze");
        auto* remove = f.find<Button>("remove");
        QCOMPARE(reanalyze->text(), QStringLiteral("Analyse läuft …"));
        QVERIFY(!reanalyze->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(accessibility::state(reanalyze, accessibility::State::Busy));
        QCOMPARE(remove->accessibleName(), QStringLiteral("Track entfernen"));
        QCOMPARE(reanalyze->toolTip(),
                 QStringLiteral("BPM und Tonart neu ermitteln; manuelle Werte werden bei Erfolg ersetzt."));
        // A remove request for the busy track is refused with the notice.
        f.session.session->removeSelected();
        QCoreApplication::processEvents();
        QCOMPARE(f.window->notice()->text(), QStringLiteral("Bitte warte, bis die Analyse abgeschlossen ist."));
        QVERIFY(f.window->notice()->isShowing());

        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        QCOMPARE(reanalyze->text(), QStringLiteral("Erneut analysieren"));
        QVERIFY(reanalyze->isEnabled());
        QVERIFY(!accessibility::state(reanalyze, accessibility::State::Busy));
        QCOMPARE(f.find<QLineEdit>("bpm")->text(), QStringLiteral("120"));

        QTest::mouseClick(reanalyze, Qt::LeftButton);
        f.settle();
        QCOMPARE(reanalyze->text(), QStringLiteral("Analyse läuft …"));  // taken again at once
        f.session.stage->answer(testing::success(121, QStringLiteral("C Major")));
        f.settle();
        QTest::mouseClick(remove, Qt::LeftButton);
        f.settle();
        QVERIFY(f.session.session->tracks().empty());
        QVERIFY(f.find<QWidget>("editor-empty")->isVisible());
    }

    void dropsOnBothZonesAndElsewhere() {
        WindowFixture f;
        const QString a = wav("drop-a.wav"), b = wav("drop-b.wav");
        QVERIFY(dropFiles(f.find<QWidget>("dropzone"), {a, b}));
        QCOMPARE(f.session.session->tracks().size(), std::size_t(2));
        QCOMPARE(f.session.session->tracks()[0].file.name, QStringLiteral("drop-a.wav"));
        f.settle();
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        // Drops elsewhere are consumed and add nothing.
        QVERIFY(dropFiles(f.find<QWidget>("header"), {a}));
        QVERIFY(dropFiles(f.find<QWidget>("statusbar"), {a}));
        QCOMPARE(f.session.session->tracks().size(), std::size_t(2));
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();

        WindowFixture g;
        QVERIFY(dropFiles(g.find<QWidget>("editor-empty"), {a}));
        QCOMPARE(g.session.session->tracks().size(), std::size_t(1));
        // The highlight shows while files are over a zone and goes when they leave.
        auto* zone = g.find<DropZone>("dropzone");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        QVERIFY(zone->highlighted());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(zone, &leave);
        QVERIFY(!zone->highlighted());
    }

    // A pipe, a folder and a device named like audio files: each row fails with its message
    // at once (the pipe has no writer and would wait for ever), the notice names the last.
    void oddFilesFailAtOnceInTheirRows() {
        const QString dir = fixtures::scratchDir() + QStringLiteral("/window-odd");
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.flac")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/device.mp3")));
        const QStringList names = {QStringLiteral("pipe.wav"), QStringLiteral("folder.flac"), QStringLiteral("device.mp3")};
        QStringList paths;
        for (const QString& name : names) paths << dir + u'/' + name;

        WindowFixture f;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(dropFiles(f.find<QWidget>("dropzone"), paths));
        f.settle();
        QVERIFY(f.session.settle());
        f.settle();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        const QString text = QString::fromUtf8("Keine normale Datei (Ordner, Pipe oder Gerät).");
        QCOMPARE(f.session.session->tracks().size(), std::size_t(3));
        const QList<TrackRow*> rows = f.window->findChildren<TrackRow*>();
        QCOMPARE(rows.size(), 3);
        for (const TrackRow* row : rows) {
            QStringList shown;
            for (const QLabel* label : row->findChildren<QLabel*>()) shown << label->text();
            QVERIFY2(shown.contains(text), qPrintable(shown.join(u'|')));
        }
        QCOMPARE(f.window->notice()->text(), QStringLiteral("device.mp3: ") + text);
    }

    // A name that is not UTF-8 arrives percent-encoded in the drop's URI list; its file is read.
    void aDroppedNameThatIsNotUtf8IsRead() {
        const QString dir = fixtures::scratchDir() + QStringLiteral("/window-latin1");
        fixtures::run(QStringLiteral("rm"), {QStringLiteral("-rf"), dir});
        QVERIFY(QDir().mkpath(dir));
        const QByteArray native = QFile::encodeName(dir) + "/caf\xE9.wav";
        QCOMPARE(::link(QFile::encodeName(wav("latin1-source.wav")).constData(), native.constData()), 0);

        WindowFixture f;
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), "file://" + native.toPercentEncoding("/") + "\r\n");
        QWidget* zone = f.find<QWidget>("dropzone");
        const QPointF at = QRectF(zone->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &drop);
        QCOMPARE(f.session.session->tracks().size(), std::size_t(1));
        QCOMPARE(f.session.session->tracks()[0].file.name, QString::fromUtf8("caf\xEF\xBF\xBD.wav"));
        f.settle();
        QVERIFY(f.session.settle());
        QVERIFY2(f.session.session->tracks()[0].hasAudio(), qPrintable(f.session.session->tracks()[0].message));
    }

    void chooserAddsFilesFromBothButtons() {
        WindowFixture f;
        f.chooser.answer = {wav("chosen.wav")};
        QTest::mouseClick(f.find<Button>("choose"), Qt::LeftButton);
        QTest::mouseClick(f.find<Button>("editor-choose"), Qt::LeftButton);
        QCOMPARE(f.chooser.opened, 2);
        QCOMPARE(f.session.session->tracks().size(), std::size_t(2));  // the same file twice
        f.settle();
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        f.session.stage->answer(testing::success(120, QStringLiteral("C Major")));
        f.settle();
        QCOMPARE(audioNameFilter(ChooserKind::OwnDialog),
                 QStringLiteral("Audio (*.mp3 *.wav *.wave *.flac *.ogg *.oga *.opus *.m4a *.aac)"));
        QCOMPARE(audioNameFilter(ChooserKind::Desktop).count(QStringLiteral("*.[mM][pP]3")), 1);
        QVERIFY(audioNameFilter(ChooserKind::Desktop).contains(QStringLiteral("*.[wW][aA][vV][eE]")));
        QVERIFY(audioNameFilter(ChooserKind::Desktop).contains(QStringLiteral("*.[mM]4[aA]")));
    }

    // A new notice shown partway through another's stay gets its own full stay (scaled ten
    // times faster than the real 5.5 s).
    void noticeStaysFullTimeAfterTheLatest() {
        QCOMPARE(Notice::kStay.count(), 5500);
        QWidget host;
        host.resize(800, 600);
        Notice notice(&host, std::chrono::milliseconds(550));
        host.show();
        QVERIFY(!notice.isVisible());
        notice.showNotice(QStringLiteral("eins"));
        QTest::qWait(300);
        QElapsedTimer sinceLatest;
        sinceLatest.start();
        notice.showNotice(QStringLiteral("zwei"));
        QCOMPARE(notice.text(), QStringLiteral("zwei"));
        QTest::qWait(400);  // 700 ms after the first: it would be gone by now
        // Only inside the latest notice's stay does the check mean something; a loaded machine
        // may oversleep past it, which is no fault of the notice.
        const bool showing = notice.isShowing();
        if (sinceLatest.elapsed() < 550) QVERIFY(showing);
        QTRY_VERIFY_WITH_TIMEOUT(!notice.isShowing(), 400);
        QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible(), 1000);
        // Placed 42 px above the lower edge, at most 90 % wide, taking no clicks.
        notice.showNotice(QString(400, QLatin1Char('x')));
        QTRY_VERIFY(notice.isVisible());
        QTest::qWait(250);
        QVERIFY(notice.testAttribute(Qt::WA_TransparentForMouseEvents));
        const int cardBottom = notice.geometry().bottom() - 40;
        QVERIFY2(std::abs(host.height() - 42 - cardBottom) <= 2, qPrintable(QString::number(cardBottom)));
        QVERIFY(notice.width() - 80 <= 720);
    }

    void aboutDialogFocusAndClosing() {
        WindowFixture f;
        f.window->activateWindow();
        auto* about = f.find<Button>("about-button");
        auto* modal = f.window->aboutDialog();
        QCOMPARE(about->accessibleName(), QStringLiteral("Über & Lizenzen"));
        // Escape while it is closed does nothing.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!modal->isVisible());

        const auto open = [&] {
            about->setFocus(Qt::TabFocusReason);
            QTest::keyClick(about, Qt::Key_Space);
            QVERIFY(modal->isVisible());
            QTRY_VERIFY(modal->isAncestorOf(QApplication::focusWidget()));
        };
        open();
        QCOMPARE(QApplication::focusWidget(), modal->closeButton());
        // Keys do not reach the window behind: the add button does not open the chooser.
        QTest::keyClick(f.find<Button>("choose"), Qt::Key_Space);
        QCOMPARE(f.chooser.opened, 0);
        // Tab keeps the focus inside the card.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QVERIFY(modal->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!modal->isVisible());
        QCOMPARE(QApplication::focusWidget(), about);

        open();
        QTest::mouseClick(modal->card(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(modal->isVisible());  // a click on the card keeps it
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!modal->isVisible());  // the backdrop closes it

        open();
        QTest::mouseClick(modal->closeButton(), Qt::LeftButton);
        QVERIFY(!modal->isVisible());
        QCOMPARE(QApplication::focusWidget(), about);

        // The licence links show the texts compiled into the program.
        open();
        modal->showLicence(QStringLiteral(":/licences/essentia.copyright"));
        QVERIFY(modal->shownLicence().contains(QStringLiteral("Essentia")));
        modal->showLicence(QStringLiteral(":/licences/zlib.copyright"));
        QVERIFY(modal->shownLicence().contains(QStringLiteral("zlib")));
    }

    // Every line of the card is laid out in full the first time it opens, before any licence
    // link has been pressed: no wrapped label is shorter than its text needs.
    void aboutCardIsLaidOutCompletelyWhenFirstOpened() {
        WindowFixture f;
        f.window->activateWindow();
        auto* about = f.find<Button>("about-button");
        about->setFocus(Qt::TabFocusReason);
        QTest::keyClick(about, Qt::Key_Space);
        auto* modal = f.window->aboutDialog();
        QVERIFY(modal->isVisible());
        QCoreApplication::processEvents();
        int labels = 0;
        for (const QLabel* label : modal->card()->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(modal->card()) || label->text().isEmpty()) continue;
            ++labels;
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("%1: %2 px of %3").arg(label->text()).arg(label->height()).arg(needed)));
            QVERIFY2(modal->card()->rect().contains(label->geometry().translated(label->mapTo(modal->card(), QPoint()) - label->pos())),
                     qPrintable(label->text()));
        }
        QVERIFY(labels > 5);
        QVERIFY(modal->rect().contains(modal->card()->geometry()));
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::MainWindowTest)
#include "main_window_test.moc"
