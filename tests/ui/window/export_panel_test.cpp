// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The export panel and the two split buttons in the window, over the real export flow with
// the save dialog answered by the test.

#include "export_gate.h"
#include "fake_save_dialog.h"
#include "fixtures.h"
#include "window_harness.h"

#include "core/audio/export_name.h"
#include "session/preferences.h"
#include "shell/export_commands.h"
#include "shell/native_command_table.h"
#include "shell/pending_export_path.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/notice.h"
#include "ui/controls/segmented.h"
#include "ui/controls/select.h"
#include "ui/controls/split_button.h"
#include "ui/model/export_flow.h"
#include "ui/model/save_flow.h"
#include "ui/window/editor_panel.h"
#include "ui/window/export_drag.h"
#include "ui/window/export_panel.h"
#include "ui/window/session_panel.h"
#include "ui/window/track_row.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <future>
#include <chrono>
#include <thread>

namespace korvani {

namespace {

// Drives single and session exports from a real window and checks labels, menus, notices, drag
// data and written bytes. The constructor registers the export commands in the table, puts
// SaveFlow over that table and ExportFlow over SaveFlow, then hands the flow to the window. A
// click therefore runs through ExportFlow and SaveFlow to the fake dialog, whose answer a test
// sets before clicking. SaveFlow's notices come back to the window through a signal. One analysed
// track, 120 BPM in A Minor, is in place when the constructor returns, and tests call settle()
// before reading what a change did to the window.
struct ExportWindow {
    explicit ExportWindow(const QString& language = QStringLiteral("de"), ExportJobOptions jobOptions = {}) {
        addExportCommands(table, pending, dialog);
        flow = std::make_unique<ExportFlow>(*session.session, save, preferences, std::move(jobOptions));
        window = std::make_unique<MainWindow>(
            WindowServices{*session.session, chooser, flow.get(), KeyNotation::Sharp, "1.1.0", &preferences}, language);
        save.setLanguage(language);
        // The window is the receiver, so Qt drops this connection when the window is destroyed,
        // which happens before save goes.
        QObject::connect(&save, &SaveFlow::notice, window.get(), &MainWindow::showNotice);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
        session.add({fixtures::tone(QStringLiteral("Night Drive.wav"), 1.0, 44100, 2)});
        settle();
        // The answer can only be given once the added track has settled into the stage as pending
        // work. The second settle lets the result reach the window, so a test starts with the
        // export buttons enabled.
        session.stage->answer(testing::success(120, QStringLiteral("A Minor")));
        settle();
    }
    // The session settles first, so the event passes that follow run with its changes already
    // made.
    void settle() {
        session.settle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Searches the whole widget tree and gives null when no child has both this object name and
    // type T. The tests use the result unchecked, so renaming an object in the window means
    // renaming it here too.
    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // Members are destroyed from the bottom up: the window goes before the flow it points to, and
    // the flow before the preferences, save and session it was built on. save takes table in its
    // initializer, so table has to stay declared above it.
    testing::SessionFixture session;
    testing::FakeFileChooser chooser;
    testing::FakeSaveDialog dialog;
    PendingExportPath pending;
    NativeCommandTable table;
    SaveFlow save{table};
    MemoryPreferences preferences;
    std::unique_ptr<ExportFlow> flow;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

// There is no shared setup or cleanup. A test that needs the window builds its own ExportWindow,
// so a profile or headroom chosen in one test is not carried into the next.
class ExportPanelTest : public QObject {
    Q_OBJECT

private slots:
    void fileNameAndButtonStates() {
        ExportWindow w;
        auto* name = w.find<QLabel>("filename");
        QCOMPARE(name->toolTip(), exportName(QStringLiteral("Night Drive.wav"), QStringLiteral("A Minor"), 120));
        QVERIFY(w.find<QAbstractButton>("export")->isEnabled());
        QVERIFY(w.find<QAbstractButton>("export-profile")->isEnabled());
        QVERIFY(w.find<QAbstractButton>("export-all")->isEnabled());
        // A tempo off the grid: nothing to name, nothing to export.
        auto* field = w.find<QLineEdit>("bpm");
        field->setFocus();
        field->selectAll();
        // With the old tempo selected, the first digit replaces it and the field reads 12;
        // otherwise the digits would join the 120. No Return is sent, so the name and the buttons
        // must follow the text while it is being typed.
        QTest::keyClicks(field, QStringLiteral("12"));
        w.settle();
        QCOMPARE(name->toolTip(), QStringLiteral("BPM und Tonart für den Export festlegen"));
        QVERIFY(!w.find<QAbstractButton>("export")->isEnabled());
        QVERIFY(!w.find<QAbstractButton>("export-profile")->isEnabled());
        // The session button goes off as well, because the only track in the session has lost its
        // usable tempo.
        QVERIFY(!w.find<QAbstractButton>("export-all")->isEnabled());
    }

    // One choice relabels both buttons and is kept; the menu opens above its button with the
    // focus on the active entry; Escape and outside presses close it.
    void profileMenus() {
        ExportWindow w;
        SplitButton* single = w.window->editorPanel()->exportPanel()->exportButton();
        SplitButton* session = w.window->sessionPanel()->exportAllButton();
        QTest::mouseClick(single->arrow(), Qt::LeftButton);
        w.settle();
        QVERIFY(single->isMenuOpen());
        QVERIFY(accessibility::state(single->arrow(), accessibility::State::Expanded));
        // Both sides are in window coordinates. bottom() is the last pixel row inside the menu, so
        // one ending flush with the button passes: a menu at y 0 with height 100 has bottom 99,
        // and the button starts at 100.
        QVERIFY(single->menu()->geometry().bottom() < single->mapTo(w.window.get(), QPoint(0, 0)).y());
        QCOMPARE(single->items().size(), std::size_t{9});
        QVERIFY(single->items().front()->hasFocus());  // universal, the active one
        QTest::keyClick(single->items().front(), Qt::Key_Down);
        QVERIFY(single->items()[1]->hasFocus());
        QTest::keyClick(single->items()[1], Qt::Key_Escape);
        QVERIFY(!single->isMenuOpen());
        // Opened by the pointer, the menu leaves the focus where it rested: Space plays then.
        QVERIFY(!single->arrow()->hasFocus());
        // Retried rather than checked once, since the focus may come back to the window only after
        // further events.
        QTRY_VERIFY(w.window->hasFocus());
        QVERIFY(!accessibility::state(single->arrow(), accessibility::State::Expanded));
        // Opened from the keyboard, Escape puts the focus back on the arrow.
        single->arrow()->setFocus(Qt::TabFocusReason);
        // Space on the focused arrow opens the menu as a click would, but this time Escape has to
        // return the focus to the arrow and not to the window.
        QTest::keyClick(single->arrow(), Qt::Key_Space);
        w.settle();
        QVERIFY(single->isMenuOpen());
        // Sent to whichever entry holds the focus, so this step also relies on the menu having
        // taken the focus when it opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        w.settle();
        QVERIFY(!single->isMenuOpen());
        QVERIFY(single->arrow()->hasFocus());

        QTest::mouseClick(session->arrow(), Qt::LeftButton);
        w.settle();
        QVERIFY(session->isMenuOpen());
        // The menu spans the whole split button, main part and arrow together, and shares its left
        // edge.
        QCOMPARE(session->menu()->width(), session->width());
        QCOMPARE(session->menu()->x(), session->mapTo(w.window.get(), QPoint(0, 0)).x());
        QTest::mouseClick(session->items()[7], Qt::LeftButton);  // Ableton Live
        w.settle();
        QVERIFY(!session->isMenuOpen());
        // The choice was made on the session button, yet the tooltips of both buttons are checked
        // below: the two share one profile, stored under this key.
        QCOMPARE(w.preferences.read(QStringLiteral("kvn-export-profile")), std::optional<QString>(QStringLiteral("ableton")));
        QCOMPARE(single->mainPart()->toolTip(),
                 QStringLiteral("WAV exportieren für Ableton Live · BPM/Key im Dateinamen · Live ignoriert ACID-Tags"));
        QCOMPARE(session->mainPart()->toolTip(),
                 QStringLiteral("Session als ZIP exportieren für Ableton Live · BPM/Key im Dateinamen · Live ignoriert ACID-Tags"));
        QVERIFY(!w.flow->busy());  // choosing exports nothing

        // A press outside closes the menu; with it open, a click on the main part exports.
        QTest::mouseClick(single->arrow(), Qt::LeftButton);
        // The file name label stands for any place outside the menu. The check follows without a
        // settle, so the press itself has to close the menu.
        QTest::mouseClick(w.find<QWidget>("filename"), Qt::LeftButton);
        QVERIFY(!single->isMenuOpen());
        QTest::mouseClick(single->arrow(), Qt::LeftButton);
        // The answer is set before the click, because the click starts the export that will ask
        // for it.
        w.dialog.cancel();
        QTest::mouseClick(single->mainPart(), Qt::LeftButton);
        QVERIFY(!single->isMenuOpen());
        QCOMPARE(w.window->notice()->text(), QString::fromUtf8("WAV-Export wird vorbereitet …"));
        // The export goes on after the click has returned. Waiting for it here lets it end before
        // w and the flow are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!w.flow->busy(), 60000);
    }

    // A drag carries one local file URL, handed out once the file is written, while the
    // interface thread goes on taking events; a failed export gives none.
    void dragDataWaitsForTheFile() {
        // The test holds the promise and the drag data only a shared future of it, so the test
        // decides when the file counts as written.
        std::promise<Result<QString>> written;
        ExportDragData data(written.get_future().share());
        // The writer thread has not started yet. If formats() or hasUrls() waited for the file,
        // the test would hang here.
        QCOMPARE(data.formats(), QStringList{QStringLiteral("text/uri-list")});
        QVERIFY(data.hasUrls());
        std::thread writer([&written] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            written.set_value(QStringLiteral("/home/someone/dragged exports/Loop_A-Minor_120BPM.wav"));
        });
        // Timer ticks are delivered only by a running event loop. A plain wait on the future
        // inside urls() would leave the count at 0.
        int ticks = 0;
        QTimer ticking;
        ticking.setInterval(10);
        connect(&ticking, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticking.start();
        const QList<QUrl> urls = data.urls();  // waits for the writer
        // The thread must be joined before it leaves scope, as destroying a joinable std::thread
        // ends the program. The join also keeps written alive for as long as the thread uses it.
        writer.join();
        // A 300 ms wait has room for about 30 ticks of 10 ms; asking for 5 leaves slack for a slow
        // machine.
        QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("%1 ticks while the drop waited").arg(ticks)));
        QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/someone/dragged exports/Loop_A-Minor_120BPM.wav"))});

        std::promise<Result<QString>> failed;
        // The promise is already fulfilled, with an Error in place of a path, so urls() has
        // nothing to wait for and returns an empty list.
        failed.set_value(Error{QStringLiteral("disk full")});
        ExportDragData none(failed.get_future().share());
        QVERIFY(none.urls().isEmpty());
    }

    // Pulling a row drags its track's export; it is no click, so the selection stays.
    void rowPullIsADragNotAClick() {
        TrackRow row;
        row.resize(240, 56);
        row.show();
        QSignalSpy clicked(&row, &QAbstractButton::clicked);
        QSignalSpy dragged(&row, &TrackRow::dragRequested);
        QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(20, 20));
        // Built by hand so that it reports the left button as held while no button changes. Twice
        // the drag distance is clearly a pull: with a distance of 10, the pointer goes from x 20
        // to x 40.
        QMouseEvent move(QEvent::MouseMove, QPointF(20 + 2 * QApplication::startDragDistance(), 20),
                         row.mapToGlobal(QPointF(20 + 2 * QApplication::startDragDistance(), 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&row, &move);
        // The release is still inside the 240 pixel wide row, where a plain button would report a
        // click. Only the pull before it can account for the missing one.
        QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(20 + 2 * QApplication::startDragDistance(), 20));
        QCOMPARE(dragged.count(), 1);
        QCOMPARE(clicked.count(), 0);
        // A press and release in place is a click, as before.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(dragged.count(), 1);
    }

    // While an export runs every export control is off; the outcome's notice in the window's
    // language; the headroom status in both.
    void noticesAndBusyStatesInBothLanguages() {
        const QString folder = QDir::temp().filePath(QStringLiteral("kvn-export-panel-notices"));
        // A failed check returns from the test at once and skips the removal at the end, so files
        // from such a run are cleared here first.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString name = exportName(QStringLiteral("Night Drive.wav"), QStringLiteral("A Minor"), 120);
        const struct {
            const char* language;
            const char* answer;  // "choose", "cancel" or "fail" (a folder that does not exist)
            QString notice;
        } cases[] = {
            {"de", "choose", QStringLiteral("WAV exportiert: ") + name},
            {"en", "choose", QStringLiteral("WAV exported: ") + name},
            {"de", "cancel", QStringLiteral("Export abgebrochen.")},
            {"en", "cancel", QStringLiteral("Export canceled.")},
            {"de", "fail", QStringLiteral("Export fehlgeschlagen: ")},
            {"en", "fail", QStringLiteral("Export failed: ")},
        };
        for (const auto& c : cases) {
            const QString language = QString::fromLatin1(c.language);
            // The gate holds the export until release(), so the disabled buttons can be checked
            // without racing a fast export. Declared before w, it also outlives the flow that was
            // given its options.
            testing::ExportGate gate;
            ExportWindow w(language, gate.options());
            const QString answer = QString::fromLatin1(c.answer);
            if (answer == QLatin1String("choose")) w.dialog.choose(folder + u'/' + name);
            else if (answer == QLatin1String("fail")) w.dialog.choose(folder + QStringLiteral("/missing/") + name);
            else w.dialog.cancel();
            // The cases share one folder and file name. Without this, the file from a "choose"
            // case would still be there when a "cancel" or "fail" case checks that none exists.
            QFile::remove(folder + u'/' + name);
            QTest::mouseClick(w.window->editorPanel()->exportPanel()->exportButton()->mainPart(), Qt::LeftButton);
            QVERIFY(w.flow->busy());
            w.settle();
            for (const char* id : {"export", "export-profile", "export-all", "export-all-profile"})
                QVERIFY2(!w.find<QAbstractButton>(id)->isEnabled(), id);
            gate.release();
            // Waits for the flow to be idle and for the outcome's notice, since the preparing
            // notice may still be showing. Only the start is compared, as a failure's text goes on
            // with its reason.
            QTRY_VERIFY_WITH_TIMEOUT(!w.flow->busy() && w.window->notice()->text().startsWith(c.notice), 60000);
            for (const char* id : {"export", "export-profile", "export-all", "export-all-profile"})
                QVERIFY2(w.find<QAbstractButton>(id)->isEnabled(), id);
            QCOMPARE(QFile::exists(folder + u'/' + name), answer == QLatin1String("choose"));
            QCOMPARE(w.dialog.shown.back().title,
                     language == QLatin1String("de") ? QStringLiteral("KVN-Export speichern") : QStringLiteral("Save KVN export"));

            auto* status = w.find<QLabel>("headroom-status");
            QCOMPARE(status->text(), language == QLatin1String("de") ? QStringLiteral("Unverändert") : QStringLiteral("Unchanged"));
            QTest::mouseClick(w.window->editorPanel()->exportPanel()->headroom()->button(1), Qt::LeftButton);
            w.settle();
            QCOMPARE(status->text(), language == QLatin1String("de")
                                         ? QString::fromUtf8("Peak max. \u22126 dBFS · nur Absenkung")
                                         : QString::fromUtf8("Peak max. \u22126 dBFS · attenuation only"));
        }
        QDir(folder).removeRecursively();
    }

    // The notation is only on screen: every place that shows the key follows it, and the
    // exported file (name, metadata, every byte) is the one the sharp spelling gives.
    void notationChangesNoExportByte() {
        const QString folder = QDir::temp().filePath(QStringLiteral("kvn-export-notation"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        ExportWindow w;
        auto* select = w.find<Select>("key");
        const auto rowMeta = [&] { return w.window->sessionPanel()->row(w.session.at(0).id)->metaLabel()->text(); };
        // Exports through the real button and returns the file's bytes, or an empty array on a
        // timeout, a missing file or a failed open. The QVERIFY macros return void and cannot be
        // used in a lambda with a result, so callers have to notice the empty array.
        const auto exportTo = [&](const QString& file) -> QByteArray {
            w.dialog.choose(folder + u'/' + file);
            // The file exists as soon as its writing begins: read it once saving says it is done.
            int outcomes = 0;
            const QMetaObject::Connection counted = QObject::connect(&w.save, &SaveFlow::notice, [&] { ++outcomes; });
            QTest::mouseClick(w.window->editorPanel()->exportPanel()->exportButton()->mainPart(), Qt::LeftButton);
            const bool saved = QTest::qWaitFor([&] { return !w.flow->busy() && outcomes > 0; }, 60000);
            // The slot writes to outcomes, a local of this call. Left connected, the next notice
            // would write to a variable that no longer exists.
            QObject::disconnect(counted);
            if (!saved || !QFile::exists(folder + u'/' + file)) return {};
            QFile written(folder + u'/' + file);
            return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        };
        const QByteArray sharp = exportTo(QStringLiteral("sharp.wav"));
        // This also proves that the reference is not empty, so the comparison in the loop cannot
        // pass on two failed exports.
        QVERIFY(sharp.contains("A Minor"));  // the key in the metadata
        // A Minor has no accidental, so the flat spelling reads the same as the sharp one; the
        // Camelot and Open Key entries are the ones that change the text.
        const struct {
            const char* button;
            const char* shown;
        } notations[] = {{"key-camelot", "8A"}, {"key-open-key", "1m"}, {"key-flat", "A Minor"}};
        for (const auto& n : notations) {
            QTest::mouseClick(w.find<QAbstractButton>(n.button), Qt::LeftButton);
            w.settle();
            QCOMPARE(select->text(), QString::fromLatin1(n.shown));
            QCOMPARE(rowMeta(), QStringLiteral("120 BPM · ") + QString::fromLatin1(n.shown));
            QCOMPARE(w.session.at(0).key, QStringLiteral("A Minor"));
            // Switching the notation must not count as the user picking a key.
            QVERIFY(!w.session.at(0).keyManual);
            QCOMPARE(w.window->editorPanel()->exportPanel()->fileNameLabel()->text(), exportName(QStringLiteral("Night Drive.wav"), QStringLiteral("A Minor"), 120));
            // Each notation writes a file of its own, such as key-camelot.wav, so the bytes read
            // back cannot be those of an earlier export. The name offered by the dialog is checked
            // separately and keeps A-Minor even while the screen shows 8A.
            const QByteArray bytes = exportTo(QString::fromLatin1(n.button) + QStringLiteral(".wav"));
            QCOMPARE(w.dialog.shown.back().proposedName, QStringLiteral("Night Drive_A-Minor_120BPM.wav"));
            QVERIFY2(bytes == sharp, n.button);
        }
        QDir(folder).removeRecursively();
    }

    // The button index selects the limit: 0 leaves the peak alone, 1 caps it at −6 dBFS and 2 at
    // −8. The click on button 2 has to reach the flow as -8.0 as well as the status text.
    void headroomToggles() {
        ExportWindow w;
        auto* group = w.window->editorPanel()->exportPanel()->headroom();
        auto* status = w.find<QLabel>("headroom-status");
        QCOMPARE(group->accessibleName(), QStringLiteral("Optionaler Export-Headroom"));
        QCOMPARE(group->pressed(), 0);
        QCOMPARE(status->text(), QStringLiteral("Unverändert"));
        QTest::mouseClick(group->button(2), Qt::LeftButton);
        w.settle();
        QCOMPARE(w.flow->headroom(), -8.0);
        QCOMPARE(group->pressed(), 2);
        QCOMPARE(status->text(), QString::fromUtf8("Peak max. \u22128 dBFS · nur Absenkung"));
        QCOMPARE(group->button(1)->toolTip(), QString::fromUtf8("Nur wenn nötig auf maximal \u22126 dBFS absenken"));
    }
};

}  // namespace korvani

// Makes the application object that widgets need, then runs the private slots as tests. The class
// with Q_OBJECT lives in this .cpp, so its moc output has to be included below.
QTEST_MAIN(korvani::ExportPanelTest)
#include "export_panel_test.moc"
