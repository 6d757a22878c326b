// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/export_commands.h"

#include "shell/file_writer.h"
#include "shell/is_german.h"
#include "shell/shell_texts.h"
#include "ui/model/model_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvani {
namespace {

// Lets the user choose where an export goes and later writes the bytes there, as two separate
// commands. They share one pending path: choosing fills or clears it, writing takes it out. A
// write therefore needs a choice before it, and each choice serves one write. The dialog and the
// file writing both happen outside the lock on that path, which is held only to store or take it.
QString asciiLower(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

SaveDialogOptions dialogOptions(const QString& defaultName, const QString& extension, bool german) {
    SaveDialogOptions options;
    options.title = texts::saveExportTitle(german);
    options.proposedName = defaultName;
    options.filterExtension = extension;
    if (extension == QLatin1String("wav")) options.filterName = texts::wavFilter();
    else options.filterName = texts::zipFilter(german);
    return options;
}

Result<QString> toFilePath(const QUrl& chosen, bool german) {
    // Refuses URLs that name no local file, since the writer needs a file system path; the message
    // shows the URL that was chosen.
    if (chosen.isLocalFile() && !chosen.toLocalFile().isEmpty()) return chosen.toLocalFile();
    const QString shown = chosen.toDisplayString();
    return Error{texts::notAFileSystemPath(german, shown), FailureKind::Verbatim};
}

QString textArgument(const NativeCall& call, const QString& name) {
    // A missing argument gives an empty string. The payload must hold a map, as std::get throws
    // otherwise.
    return std::get<QVariantMap>(call.payload).value(name).toString();
}

}  // namespace

// Answers true when a path was stored and false when the dialog was cancelled, which is not an
// error. The extension is checked first, so an unsupported one never opens the dialog.
NativeReply chooseExportPath(PendingExportPath& pending, SaveDialog& dialog, const QString& defaultName,
                             const QString& extension, const QString& language, SaveFolder* folder) {
    const bool german = isGerman(language);
    // Accepts "WAV" like "wav"; only A to Z are changed, whatever the locale.
    const QString normalized = asciiLower(extension);
    if (normalized != QLatin1String("wav") && normalized != QLatin1String("zip"))
        return Error{texts::unsupportedExportExtension(german), FailureKind::Verbatim};

    // The dialog runs without the lock; only its answer is stored under it.
    SaveDialogOptions options = dialogOptions(defaultName, normalized, german);
    if (folder != nullptr) options.folder = folder->folder();
    const std::optional<QUrl> chosen = dialog.ask(options);

    std::optional<Error> conversionFailure;
    const bool locked = pending.update([&](std::optional<QString>& path) {
        if (!chosen) {
            // Cancelling drops an earlier choice too, so a following write cannot land in a file
            // picked before.
            path.reset();
            return;
        }
        Result<QString> converted = toFilePath(*chosen, german);
        if (!converted) {
            // Carried out through a variable because the answer of update() only tells about the
            // lock. The earlier path stays in place.
            conversionFailure = converted.error();
            return;
        }
        path = std::move(converted).value();
    });
    if (!locked)
        return Error{german ? texts::exportPathNotLocked() : nativeErrors::couldNotLockExportPath(),
                     FailureKind::ExportPathNotLocked};
    if (conversionFailure) return *conversionFailure;
    // Only a choice that was stored moves the starting folder; a cancelled or refused one leaves
    // it as it was.
    if (chosen && folder != nullptr) folder->remember(chosen->toLocalFile());
    return QVariant(chosen.has_value());
}

QString SaveFolder::folder() const {
    const std::lock_guard lock(mutex_);
    // Checked at every call because the folder may have been deleted or unmounted since; then the
    // documents folder is tried, and last the home folder.
    if (!folder_.isEmpty() && QFileInfo(folder_).isDir()) return folder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void SaveFolder::remember(const QString& chosenFile) {
    const std::lock_guard lock(mutex_);
    // Keeps the folder holding the chosen file, so /a/b/x.wav leaves /a/b for the next dialog.
    folder_ = QFileInfo(chosenFile).absolutePath();
}

// Does the quick half of a write at once and returns the slow half as a function. That function
// owns copies of the path and the bytes, so it can run after this call has returned. It ignores
// its stop token: a write once begun runs to its end.
std::variant<NativeReply, NativeCommandTable::Rest> beginWritePendingExport(PendingExportPath& pending,
                                                                             const QByteArray& bytes) {
    // Two levels of optional: the outer one is empty when the lock failed, the inner one when no
    // path is waiting.
    const std::optional<std::optional<QString>> taken = pending.take();
    if (!taken) return NativeReply(Error{nativeErrors::couldNotLockExportPath(), FailureKind::ExportPathNotLocked});
    if (!*taken) return NativeReply(Error{nativeErrors::noExportPathSelected(), FailureKind::NoExportPathSelected});
    // Written without the lock: the path is already out of the shared slot.
    return NativeCommandTable::Rest([path = **taken, bytes](std::stop_token) -> NativeReply {
        const Status written = writeWholeFile(path, bytes);
        // The path is not put back after a failed write, so trying again takes a new choice.
        if (!written) return written.error();
        return QVariant();
    });
}

// Runs both halves in a row on the calling thread; the default stop token never asks for a stop.
NativeReply writePendingExport(PendingExportPath& pending, const QByteArray& bytes) {
    std::variant<NativeReply, NativeCommandTable::Rest> begun = beginWritePendingExport(pending, bytes);
    if (NativeReply* answer = std::get_if<NativeReply>(&begun)) return std::move(*answer);
    return std::get<NativeCommandTable::Rest>(begun)(std::stop_token());
}

// The commands hold references to the pending path and the dialog, so both must outlive the
// table's use of them.
void addExportCommands(NativeCommandTable& table, PendingExportPath& pending, SaveDialog& dialog) {
    NativeCommandTable::Command choose;
    choose.runs = NativeCommandTable::Runs::InBackground;
    choose.textArguments = {QStringLiteral("defaultName"), QStringLiteral("extension"), QStringLiteral("language")};
    // Shared by every copy of the command function, so the last folder is remembered from one
    // dialog to the next.
    auto folder = std::make_shared<SaveFolder>();
    choose.run = [&pending, &dialog, folder](const NativeCall& call, std::stop_token) {
        return chooseExportPath(pending, dialog, textArgument(call, QStringLiteral("defaultName")),
                                textArgument(call, QStringLiteral("extension")),
                                textArgument(call, QStringLiteral("language")), folder.get());
    };
    table.add(QStringLiteral("choose_export_path"), std::move(choose));

    NativeCommandTable::Command write;
    write.runs = NativeCommandTable::Runs::BeginsAtOnce;
    write.rawPayload = true;
    write.notRaw = Error{nativeErrors::expectedRawBytes(), FailureKind::NotRawBytes};
    // Takes the path as the command begins, so a choice made while the bytes are being written
    // cannot redirect them.
    write.begin = [&pending](const NativeCall& call) {
        return beginWritePendingExport(pending, std::get<QByteArray>(call.payload));
    };
    table.add(QStringLiteral("write_pending_export"), std::move(write));
}

}  // namespace korvani
