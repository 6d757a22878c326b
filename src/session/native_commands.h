// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <variant>

namespace korvani {

// One call of a native command: its exact name and either named arguments or a raw
// binary payload (the export bytes travel as the latter).
struct NativeCall {
    QString command;
    std::variant<QVariantMap, QByteArray> payload;

    static NativeCall named(QString command, QVariantMap arguments) { return {std::move(command), std::move(arguments)}; }
    static NativeCall raw(QString command, QByteArray bytes) { return {std::move(command), std::move(bytes)}; }
};

// The command's result value (none is an invalid QVariant), or its one line of failure text.
using NativeReply = Result<QVariant>;

// How the interface reaches the shell's native commands. A call completes later, on the
// caller's thread and from its event loop, with exactly one reply; a failure never ends
// the program.
class NativeCommands {
public:
    virtual ~NativeCommands() = default;
    virtual void invoke(NativeCall call, std::function<void(NativeReply)> done) = 0;
};

// The failures of the export commands that the window's save flow recognises and shows in
// German; they stay English on the wire.
namespace nativeErrors {
inline QString expectedRawBytes() { return QStringLiteral("Expected raw export bytes."); }
inline QString couldNotLockExportPath() { return QStringLiteral("Could not lock export path state."); }
inline QString noExportPathSelected() { return QStringLiteral("No export path selected."); }
}  // namespace nativeErrors

}  // namespace korvani
