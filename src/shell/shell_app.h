// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/analysis_stage.h"
#include "session/player.h"
#include "shell/updater_config.h"
#include "ui/window/main_window.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

namespace korvani {

class ExportFlow;
class FileChooser;
class NativeCommandTable;
class PendingExportPath;
class PreferencesStore;
class SaveDialog;
class SaveFlow;
class Session;
class SingleInstance;
class UpdateDialog;

// What the program is started with; tests replace the parts that reach the system.
struct ShellOptions {
    QString applicationId;   // the single-instance channel's name
    QString runtimeFolder;   // where its socket and lock live
    QString language;        // "de" or "en"; the system's first preferred language when empty
    std::function<std::unique_ptr<AnalysisStage>()> makeStage;  // the real analysis when empty
    Player::OutputFactory makeOutput;  // the sound device (RtAudio) when empty
    FileChooser* chooser = nullptr;           // Qt's file dialog when null
    SaveDialog* saveDialog = nullptr;         // Qt's save dialog when null
    PreferencesStore* preferences = nullptr;  // the user's settings when null
    std::optional<UpdaterConfig> updater;     // the build's endpoint, key and install tree when empty
    UpdateDialog* updateDialog = nullptr;     // Qt's message box when null
    // Starts the freshly installed program; ShellApp::restartInto when empty.
    std::function<void(const QString& program)> restart;
    // Sets the application's window icon; called once, just before the window first shows,
    // so the icon may be prepared while the window is built. None when empty.
    std::function<void()> setWindowIcon;

    static ShellOptions system();
};

// The desktop shell: makes sure one copy runs, registers the native services and the
// command table, and once the event loop runs opens the main window. Closing the window
// ends the program.
class ShellApp : public QObject {
    Q_OBJECT

public:
    explicit ShellApp(ShellOptions options, QObject* parent = nullptr);
    ~ShellApp() override;

    enum class Outcome { Run, Exit };
    // The start-up steps in order; Exit when a running copy took this launch.
    Outcome start(const QStringList& arguments, const QString& workingDirectory);

    // The steps taken so far, by name, for the start-up order's test.
    const QStringList& steps() const { return steps_; }
    MainWindow* window() const { return window_; }
    NativeCommandTable* commands() const { return commands_.get(); }
    Session* session() const { return session_.get(); }
    SingleInstance* singleInstance() const { return instance_.get(); }

signals:
    void windowShown(MainWindow* window);

public:
    // After an update: stops being the running copy (or the new one would hand over to this
    // one and end), starts `program` and quits. When it cannot be started this copy goes on.
    void restartInto(const QString& program);

private:
    void createWindow();

    ShellOptions options_;
    QStringList steps_;
    QString language_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QTranslator> qtTranslations_;
    std::unique_ptr<SaveDialog> ownSaveDialog_;
    std::unique_ptr<UpdateDialog> ownUpdateDialog_;
    std::unique_ptr<FileChooser> ownChooser_;
    std::unique_ptr<PreferencesStore> ownPreferences_;
    std::unique_ptr<PendingExportPath> pending_;
    std::unique_ptr<NativeCommandTable> commands_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<SaveFlow> saveFlow_;
    std::unique_ptr<ExportFlow> exportFlow_;
    std::unique_ptr<Player> player_;
    QPointer<MainWindow> window_;
};

}  // namespace korvani
