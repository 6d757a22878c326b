// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/export_commands.h"

#include "shell/file_writer.h"
#include "shell/is_german.h"
#include "shell/shell_texts.h"
#include "ui/model/model_texts.h"

namespace korvani {
namespace {

// Connects two native commands that together save an export: one asks for a destination, the other
// receives the bytes. They meet in PendingExportPath: chooseExportPath() fills it or, on cancel,
// empties it, and writePendingExport() takes the path out, so a choice has to come before each
// write. addExportCommands() registers both with the payload form each needs, which the table
// checks before running them. Extensions are lowered over A to Z alone, so "WAV" becomes "wav"
// before it is compared.
QString asciiLower(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// Anything but "wav" gets the zip filter, which holds because chooseExportPath() has refused other
// extensions by then.
SaveDialogOptions dialogOptions(const QString& defaultName, const QString& extension, bool german) {
    SaveDialogOptions options;
    options.title = texts::saveExportTitle(german);
    options.proposedName = defaultName;
    options.filterExtension = extension;
    if (extension == QLatin1String("wav")) options.filterName = texts::wavFilter();
    else options.filterName = texts::zipFilter(german);
    return options;
}

// A URL of another scheme than file has no local path to write to; the error shows it through
// toDisplayString(), which leaves out a password.
Result<QString> toFilePath(const QUrl& chosen, bool german) {
    if (chosen.isLocalFile() && !chosen.toLocalFile().isEmpty()) return chosen.toLocalFile();
    const QString shown = chosen.toDisplayString();
    return Error{texts::notAFileSystemPath(german, shown)};
}

// std::get throws unless the payload is a QVariantMap, so this suits commands that declare
// textArguments, for which the table verifies the payload first.
QString textArgument(const NativeCall& call, const QString& name) {
    return std::get<QVariantMap>(call.payload).value(name).toString();
}

}  // namespace

NativeReply chooseExportPath(PendingExportPath& pending, SaveDialog& dialog, const QString& defaultName,
                             const QString& extension, const QString& language) {
    const bool german = isGerman(language);
    const QString normalized = asciiLower(extension);
    if (normalized != QLatin1String("wav") && normalized != QLatin1String("zip"))
        return Error{texts::unsupportedExportExtension(german)};

    // The dialog runs without the lock; only its answer is stored under it.
    const std::optional<QUrl> chosen = dialog.ask(dialogOptions(defaultName, normalized, german));

    // Carries a failed conversion out of the callback below; in that case `path` is not touched
    // and keeps its earlier value.
    std::optional<Error> conversionFailure;
    const bool locked = pending.update([&](std::optional<QString>& path) {
        if (!chosen) {
            path.reset();
            return;
        }
        Result<QString> converted = toFilePath(*chosen, german);
        if (!converted) {
            conversionFailure = converted.error();
            return;
        }
        path = std::move(converted).value();
    });
    if (!locked)
        return Error{german ? texts::exportPathNotLocked() : nativeErrors::couldNotLockExportPath()};
    if (conversionFailure) return *conversionFailure;
    return QVariant(chosen.has_value());
}

NativeReply writePendingExport(PendingExportPath& pending, const QByteArray& bytes) {
    // The outer optional is empty when the lock failed, the inner one when no path was pending.
    // The choice is used up here, so after a failed write a new one is needed.
    const std::optional<std::optional<QString>> taken = pending.take();
    if (!taken) return Error{nativeErrors::couldNotLockExportPath()};
    if (!*taken) return Error{nativeErrors::noExportPathSelected()};
    // Written without the lock: the path is already out of the shared slot.
    const Status written = writeWholeFile(**taken, bytes);
    if (!written) return written.error();
    return QVariant();
}

void addExportCommands(NativeCommandTable& table, PendingExportPath& pending, SaveDialog& dialog) {
    NativeCommandTable::Command choose;
    choose.runs = NativeCommandTable::Runs::InBackground;
    choose.textArguments = {QStringLiteral("defaultName"), QStringLiteral("extension"), QStringLiteral("language")};
    choose.run = [&pending, &dialog](const NativeCall& call, std::stop_token) {
        return chooseExportPath(pending, dialog, textArgument(call, QStringLiteral("defaultName")),
                                textArgument(call, QStringLiteral("extension")),
                                textArgument(call, QStringLiteral("language")));
    };
    table.add(QStringLiteral("choose_export_path"), std::move(choose));

    NativeCommandTable::Command write;
    write.runs = NativeCommandTable::Runs::AtOnce;
    // Makes the table refuse other payloads with the text below, so std::get<QByteArray> in `run`
    // cannot throw.
    write.rawPayload = true;
    write.notRawMessage = nativeErrors::expectedRawBytes();
    write.run = [&pending](const NativeCall& call, std::stop_token) {
        return writePendingExport(pending, std::get<QByteArray>(call.payload));
    };
    table.add(QStringLiteral("write_pending_export"), std::move(write));
}

}  // namespace korvani
