// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "session/native_commands.h"
#include "ui/i18n/shown_text.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korvani {

// The words of a native saving failure in the interface's language: the shell's three known
// failures by their kind in our own words, any other as the shell gave it (its own texts
// answer in the language it was asked for, a file system's words are shown as they are).
ShownText nativeFailure(const Error& error);

// "wav" or "zip" for a file name (the part after its last full stop, lower-cased; the whole
// name when there is none).
QString exportExtension(const QString& fileName);

// Saves a finished export: asks the shell for a destination (`choose_export_path`), hands
// it the bytes (`write_pending_export`) and reports the outcome as a notice. Never fails
// towards its caller; the export flow does not wait for it.
class SaveFlow : public QObject {
    Q_OBJECT
public:
    explicit SaveFlow(NativeCommands& commands, QObject* parent = nullptr);

    // "de" or "en", as the interface decided at start: the language the shell's dialog and
    // its own failures are asked in.
    void setLanguage(const QString& language) { language_ = language; }
    const QString& language() const { return language_; }

    void saveDownload(const QString& fileName, QByteArray bytes);

signals:
    void notice(const ShownText& text);

private:
    void fail(const Error& error);

    NativeCommands& commands_;
    QString language_ = QStringLiteral("de");
};

}  // namespace korvani
