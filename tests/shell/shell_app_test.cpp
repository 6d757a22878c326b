// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Start-up: the steps in their order, the window only once the event loop runs, and a
// second launch that hands over to the running copy, which comes forward.

#include "fake_save_dialog.h"
#include "https_test_server.h"
#include "session_harness.h"
#include "stall_watchdog.h"

#include "session/preferences.h"
#include "ui/controls/select_source.h"
#include "shell/shell_app.h"
#include "shell/single_instance.h"
#include "shell/update_dialog.h"
#include "ui/window/editor_panel.h"
#include "ui/window/file_chooser.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace korvani {

namespace {

class NoChooser : public FileChooser {
public:
    void chooseAudioFiles(QWidget*, std::function<void(const QStringList&)>) override {}
};

class NeverAsked : public UpdateDialog {
public:
    bool askToInstall(const UpdateDialogTexts&, std::stop_token) override {
        ++asked;
        return false;
    }
    std::atomic<int> asked = 0;
};

QStringList diagnostics;
void captureDiagnostics(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QByteArray(context.category) == "korvani.diagnostic") diagnostics << message;
}

struct Environment {
    QTemporaryDir runtime;
    testing::FakeSaveDialog dialog;
    MemoryPreferences preferences;
    NoChooser chooser;
    NeverAsked updateDialog;

    ShellOptions options() {
        ShellOptions options;
        options.applicationId = QStringLiteral("org.korvani.test.kvn");
        options.runtimeFolder = runtime.path();
        options.language = QStringLiteral("de");
        options.makeStage = [] { return std::make_unique<testing::ScriptedStage>(); };
        options.chooser = &chooser;
        options.saveDialog = &dialog;
        options.preferences = &preferences;
        // A closed local port: the check fails at once and no test reaches a real server.
        UpdaterConfig updater;
        updater.endpoint = QUrl(QStringLiteral("https://127.0.0.1:9/kvn/downloads/latest.json"));
        updater.publicKey = UpdaterConfig::fromBuild(QStringLiteral("1.1.0")).publicKey;
        updater.installedVersion = QStringLiteral("1.1.0");
        updater.target = QStringLiteral("linux-x86_64");
        updater.programFilePath = QCoreApplication::applicationFilePath();
        options.updater = updater;
        options.updateDialog = &updateDialog;
        options.restart = [](const QString&) { QFAIL("nothing was installed"); };
        return options;
    }
};

}  // namespace

class ShellAppTest : public QObject {
    Q_OBJECT

private slots:
    void startUpOrderAndWindowAfterTheEventLoop() {
        Environment env;
        ShellApp shell(env.options());
        QCOMPARE(shell.start({QStringLiteral("korvani")}, QDir::currentPath()), ShellApp::Outcome::Run);
        QCOMPARE(shell.steps(), QStringList({"single-instance", "dialogs", "links", "updater", "pending-export-path", "commands"}));
        QVERIFY(shell.window() == nullptr);  // not before the event loop runs
        QVERIFY(shell.singleInstance()->isListening());
        QTRY_VERIFY(shell.window() != nullptr);
        QCOMPARE(shell.steps().last(), QStringLiteral("window"));
        QCOMPARE(shell.window()->objectName(), QStringLiteral("main"));
        QCOMPARE(shell.window()->windowTitle(), QStringLiteral("Korvani"));
        QVERIFY(shell.window()->isVisible());
        QCOMPARE(shell.window()->minimumSize(), QSize(1440, 840));
    }

    // Once the window is there the shell is asked once for an update in the window's
    // language; the failure only reaches the diagnostic log.
    void updateCheckOnceTheWindowIsThere() {
        Environment env;
        diagnostics.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureDiagnostics);
        ShellApp shell(env.options());
        QCOMPARE(shell.start({QStringLiteral("korvani")}, QDir::currentPath()), ShellApp::Outcome::Run);
        QTRY_VERIFY(shell.window() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!diagnostics.isEmpty(), 20000);
        qInstallMessageHandler(previous);
        QCOMPARE(diagnostics.size(), 1);
        QVERIFY2(diagnostics.front().startsWith(QString::fromUtf8("Update check failed: Update-Prüfung fehlgeschlagen: ")),
                 qPrintable(diagnostics.front()));
        QCOMPARE(env.updateDialog.asked.load(), 0);
    }

    // A server that keeps the check waiting holds nothing up: the window paints and takes
    // keys meanwhile, and the program's end does not wait for the answer.
    void aSlowServerHoldsNothingUp() {
        Environment env;
        QString failure;
        std::unique_ptr<testing::HttpsTestServer> server = testing::HttpsTestServer::start(env.runtime.path(), &failure);
        QVERIFY2(server != nullptr, qPrintable(failure));
        server->serve("/kvn/downloads/latest.json", testing::TestRoute(204, {}, "application/json", 10000));
        ShellOptions options = env.options();
        options.updater->endpoint = server->url("/kvn/downloads/latest.json");
        options.updater->extraTrustedCertificates = {server->certificate()};
        auto shell = std::make_unique<ShellApp>(options);
        QCOMPARE(shell->start({QStringLiteral("korvani")}, QDir::currentPath()), ShellApp::Outcome::Run);
        QTRY_VERIFY(shell->window() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(server->requestsFor("/kvn/downloads/latest.json") == 1, 10000);

        testing::StallWatchdog watchdog;
        watchdog.start();
        QVERIFY(shell->window()->findChild<QWidget*>(QStringLiteral("editor-empty")) != nullptr);
        int painted = 0;
        for (int i = 0; i < 10; ++i) {
            shell->window()->repaint();
            ++painted;
            QTest::qWait(100);
        }
        QTest::keyClick(shell->window(), Qt::Key_Tab);  // the window takes keys
        QTest::qWait(100);
        watchdog.stop();
        QCOMPARE(painted, 10);
        qInfo("while the check waits: longest busy stretch %.2f ms CPU, %lld ms wall, %d ticks", watchdog.worstCpuGapMs(),
              static_cast<long long>(watchdog.worstWallGapMs()), watchdog.ticks());
        QVERIFY(watchdog.ticks() > 20);
        QVERIFY2(watchdog.worstCpuGapMs() < 50.0, qPrintable(QString::number(watchdog.worstCpuGapMs())));

        QElapsedTimer ending;
        ending.start();
        shell.reset();
        qInfo("ended %lld ms after the quit", static_cast<long long>(ending.elapsed()));
        QVERIFY2(ending.elapsed() < 3000, qPrintable(QString::number(ending.elapsed())));
    }

    // A second launch ends at once without a window; the running copy's window comes back
    // from the minimized state. The second launch's arguments change nothing.
    void secondLaunchHandsOverAndRestoresTheWindow() {
        Environment env;
        ShellApp first(env.options());
        QCOMPARE(first.start({QStringLiteral("korvani")}, QDir::currentPath()), ShellApp::Outcome::Run);
        QTRY_VERIFY(first.window() != nullptr);
        first.window()->showMinimized();
        QTRY_VERIFY(first.window()->isMinimized());

        // The second copy's claim blocks until the running copy answers, so it runs on
        // its own thread while this one's event loop serves the hand-over.
        SingleInstance::Claim claim = SingleInstance::Claim::Primary;
        std::thread second([&] {
            SingleInstance other(QStringLiteral("org.korvani.test.kvn"), env.runtime.path());
            claim = other.claim({QStringLiteral("korvani"), QStringLiteral("/some/file.wav")}, QStringLiteral("/"));
        });
        QTRY_VERIFY(!first.window()->isMinimized());
        second.join();
        QCOMPARE(claim, SingleInstance::Claim::HandedOver);
        QVERIFY(first.window()->isVisible());
        QVERIFY(first.session()->tracks().empty());  // the arguments were not used
    }

    // The spelling chosen in an earlier run labels the key list before the first refresh;
    // anything but "flat" gives sharps.
    void spellingComesFromThePreferences() {
        const struct {
            const char* stored;
            const char* shown;
        } kCases[] = {{"flat", "Db Major"}, {"sharp", "C# Major"}, {"Flat", "C# Major"}, {nullptr, "C# Major"}};
        for (const auto& c : kCases) {
            Environment env;
            if (c.stored != nullptr) env.preferences.write(QStringLiteral("kvn-key-spelling"), QString::fromLatin1(c.stored));
            ShellApp shell(env.options());
            QCOMPARE(shell.start({QStringLiteral("korvani")}, QDir::currentPath()), ShellApp::Outcome::Run);
            QTRY_VERIFY(shell.window() != nullptr);
            shell.window()->editorPanel()->ensureContent();  // the key card, as the first track makes it
            auto* keys = shell.window()->findChild<SelectSource*>();
            QVERIFY(keys != nullptr);
            QCOMPARE(keys->options().at(3).text, QString::fromLatin1(c.shown));  // after "Bitte wählen", C Major, C Minor
        }
    }
};

}  // namespace korvani

QTEST_MAIN(korvani::ShellAppTest)
#include "shell_app_test.moc"
