// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/shell_app.h"

#include "core/analysis/key_names.h"
#include "jobs/runtime/job.h"
#include "playback/rtaudio_output.h"
#include "session/about.h"
#include "session/diagnostic_log.h"
#include "session/preferences.h"
#include "session/session.h"
#include "session/track_analysis_stage.h"
#include "shell/drag_export.h"
#include "shell/export_commands.h"
#include "shell/native_command_table.h"
#include "shell/pending_export_path.h"
#include "shell/qt_translations.h"
#include "shell/single_instance.h"
#include "shell/update_command.h"
#include "shell/update_install.h"
#include "shell/widget_save_dialog.h"
#include "shell/widget_update_dialog.h"
#include "ui/fonts/fonts.h"
#include "ui/i18n/language.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/export_flow.h"
#include "ui/model/save_flow.h"
#include "ui/model/update_request.h"
#include "ui/window/file_chooser.h"
#include "ui/window/main_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTimer>

#include <chrono>
#include <future>
#include <memory>

namespace korvani {

namespace {

// Writes a dragged export on a job thread; the drag's data waits for it at the drop.
std::shared_future<Result<QString>> startDragExport(ExportRequest request) {
    auto promise = std::make_shared<std::promise<Result<QString>>>();
    std::shared_future<Result<QString>> file = promise->get_future().share();
    Result<JobHandle> job = startJob([promise, request = std::move(request)](std::stop_token) {
        promise->set_value(writeDragExport(dragExportFolder(), request));
    });
    if (!job) promise->set_value(job.error());
    return file;
}

constexpr std::chrono::milliseconds kUpdateCheckDelay{1000};

// The build's updater; builds made for testing may be pointed at a test server, key and
// certificate through the environment (release builds have no such door).
UpdaterConfig buildUpdater() {
    UpdaterConfig config = UpdaterConfig::fromBuild(programVersion());
#ifdef KORVANI_UPDATE_TEST_OVERRIDES
    if (const QString endpoint = qEnvironmentVariable("KORVANI_TEST_UPDATE_ENDPOINT"); !endpoint.isEmpty())
        config.endpoint = QUrl(endpoint);
    if (const QString key = qEnvironmentVariable("KORVANI_TEST_UPDATE_PUBLIC_KEY"); !key.isEmpty())
        config.publicKey = key;
    if (const QString ca = qEnvironmentVariable("KORVANI_TEST_UPDATE_CA_FILE"); !ca.isEmpty())
        config.extraTrustedCertificates = QSslCertificate::fromPath(ca);
#endif
    return config;
}

// Versions left behind by the last update go, off the interface thread; what stays is logged.
void removeReplacedVersions(const QString& programFilePath) {
    (void)startJob([programFilePath](std::stop_token) {
        Result<InstallTree> tree = locateInstallTree(programFilePath);
        if (!tree) return;  // not an installed tree (a build folder): nothing to tidy
        for (const QString& left : removeOldVersions(*tree))
            logDiagnostic(QStringLiteral("Old version not removed"), left);
    });
}

}  // namespace

ShellOptions ShellOptions::system() {
    ShellOptions options;
    options.applicationId = QString::fromLatin1(SingleInstance::kApplicationId);
    options.runtimeFolder = SingleInstance::defaultRuntimeFolder();
    return options;
}

ShellApp::ShellApp(ShellOptions options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

ShellApp::~ShellApp() {
    // The window goes first: it refers to the session and the flows.
    delete window_.data();
}

ShellApp::Outcome ShellApp::start(const QStringList& arguments, const QString& workingDirectory) {
    // 1. One copy at a time; a later launch hands over and ends here.
    instance_ = std::make_unique<SingleInstance>(options_.applicationId, options_.runtimeFolder);
    steps_.append(QStringLiteral("single-instance"));
    if (instance_->claim(arguments, workingDirectory) == SingleInstance::Claim::HandedOver) return Outcome::Exit;
    connect(instance_.get(), &SingleInstance::secondLaunch, this, [this] {
        // The second launch's arguments and folder are not used.
        if (window_ != nullptr) window_->bringToFront();
    });

    // 2. Native dialogs: the save dialog (and Qt's message boxes need nothing registered).
    if (options_.saveDialog == nullptr) {
        ownSaveDialog_ = std::make_unique<WidgetSaveDialog>();
        options_.saveDialog = ownSaveDialog_.get();
    }
    steps_.append(QStringLiteral("dialogs"));
    // 3. Links and files open with the system's programs through QDesktopServices; nothing to
    // set up beyond its defaults.
    steps_.append(QStringLiteral("links"));
    // 4. The updater: its configuration and the message dialog.
    if (!options_.updater) options_.updater = buildUpdater();
    if (options_.updateDialog == nullptr) {
        ownUpdateDialog_ = std::make_unique<WidgetUpdateDialog>();
        options_.updateDialog = ownUpdateDialog_.get();
    }
    if (!options_.restart) options_.restart = [this](const QString& program) { restartInto(program); };
    steps_.append(QStringLiteral("updater"));
    // 5. The export destination kept between the two saving commands.
    pending_ = std::make_unique<PendingExportPath>();
    steps_.append(QStringLiteral("pending-export-path"));
    // 6. The native command table.
    commands_ = std::make_unique<NativeCommandTable>();
    addExportCommands(*commands_, *pending_, *options_.saveDialog);
    addUpdateCommand(*commands_, *options_.updater, *options_.updateDialog, options_.restart);
    steps_.append(QStringLiteral("commands"));

    // 7. Once the event loop runs, the window.
    QTimer::singleShot(0, this, &ShellApp::createWindow);
    return Outcome::Run;
}

void ShellApp::createWindow() {
    language_ = options_.language.isEmpty() ? detectSystemLanguage() : options_.language;
    qtTranslations_ = installQtTranslations(language_);
    // Decided once, before the first text is made.
    setInterfaceLanguage(language_);
    if (options_.preferences == nullptr) {
        ownPreferences_ = std::make_unique<SettingsPreferences>();
        options_.preferences = ownPreferences_.get();
    }
    if (options_.chooser == nullptr) {
        ownChooser_ = std::make_unique<DialogFileChooser>();
        options_.chooser = ownChooser_.get();
    }
    session_ = std::make_unique<Session>(options_.makeStage ? options_.makeStage() : std::make_unique<TrackAnalysisStage>());
    saveFlow_ = std::make_unique<SaveFlow>(*commands_);
    saveFlow_->setLanguage(language_);
    exportFlow_ = std::make_unique<ExportFlow>(*session_, *saveFlow_, *options_.preferences);
    // The device is opened on the first play, not at start.
    Player::OutputFactory makeOutput = options_.makeOutput;
    const bool soundDevice = !makeOutput;
    if (soundDevice) {
        makeOutput = []() -> Result<std::unique_ptr<AudioOutput>> {
            Result<std::unique_ptr<RtAudioOutput>> opened = RtAudioOutput::open();
            if (!opened) return opened.error();
            return std::unique_ptr<AudioOutput>(std::move(opened).value());
        };
    }
    player_ = std::make_unique<Player>(*session_, std::move(makeOutput));
    const KeyNotation keySpelling = readKeyNotation(*options_.preferences);

    // The window's first widget looks up the first font: main() may still be registering
    // them on a thread, and this waits for it.
    fonts::loadFonts();
    window_ = new MainWindow({*session_, *options_.chooser, exportFlow_.get(), keySpelling, programVersion(),
                              options_.preferences, player_.get(), startDragExport},
                             language_);
    // Dragged exports older than 30 days go, off the interface thread.
    (void)startJob([](std::stop_token) { pruneDragExports(dragExportFolder(), QDateTime::currentDateTime()); });
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(saveFlow_.get(), &SaveFlow::notice, window_, &MainWindow::showNotice);
    // The sound device's libraries load beside the first moments of the window, so the
    // first play need not wait for them.
    if (soundDevice) connect(window_, &MainWindow::firstFramePainted, this, [] { preloadSoundDevice(); });
    steps_.append(QStringLiteral("window"));
    if (options_.setWindowIcon) options_.setWindowIcon();
    window_->show();
    emit windowShown(window_);
    // The language is known: ask once whether a newer version exists, without waiting. A
    // moment later, so loading the network and TLS libraries on the check's thread does not
    // compete with the window's first frames.
    // The versions an earlier update replaced are tidied away then too.
    QTimer::singleShot(kUpdateCheckDelay, this, [this] {
        removeReplacedVersions(options_.updater->programFilePath);
        requestUpdateCheck(*commands_, language_);
    });
}

void ShellApp::restartInto(const QString& program) {
    instance_->close();
    if (!QProcess::startDetached(program, {})) {
        logDiagnostic(QStringLiteral("Update restart failed"), program);
        instance_->claim({}, {});  // be the running copy again
        return;
    }
    QCoreApplication::quit();
}

}  // namespace korvani
