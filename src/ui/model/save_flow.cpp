// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/model/save_flow.h"

#include "session/diagnostic_log.h"
#include "ui/model/model_texts.h"

#include <QPointer>

namespace korvani {
// Carries a finished export through two shell calls and words the outcome. saveDownload() checks
// the extension, asks for a destination and, only once one is chosen, hands over the bytes; each
// reply ends in a notice or starts the next step. Errors from either call meet in fail(), which
// logs the raw message and shows the translated one.
ShownText nativeFailure(const Error& error) {
    switch (error.kind) {
    case FailureKind::NotRawBytes: return shown(texts::rawExportBytesExpected());
    case FailureKind::ExportPathNotLocked: return shown(texts::exportPathNotLocked());
    case FailureKind::NoExportPathSelected: return shown(texts::noExportPathSelected());
    case FailureKind::Own:
    case FailureKind::Verbatim:
    case FailureKind::BeyondFrameLimit:
    case FailureKind::BeyondByteLimit: break;
    }
    return shownFailure(error);
}

QString exportExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "Mix.WAV" gives "wav", "Mix" gives "mix", and a name ending in a full stop gives an empty
    // text.
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

SaveFlow::SaveFlow(NativeCommands& commands, QObject* parent) : QObject(parent), commands_(commands) {}

void SaveFlow::saveDownload(const QString& fileName, QByteArray bytes) {
    const QString extension = exportExtension(fileName);
    // Other names end here without a notice or a shell call.
    if (fileName.isEmpty() || (extension != QLatin1String("wav") && extension != QLatin1String("zip"))) return;

    // The replies may come after this object is gone; the QPointer is null by then, so each
    // callback checks it before touching a member.
    QPointer<SaveFlow> self(this);
    const QVariantMap arguments{{QStringLiteral("defaultName"), fileName},
                                {QStringLiteral("extension"), extension},
                                {QStringLiteral("language"), language_}};
    commands_.invoke(NativeCall::named(QStringLiteral("choose_export_path"), arguments),
                     [self, fileName, extension, bytes = std::move(bytes)](NativeReply chosen) mutable {
        if (!self) return;
        if (!chosen) return self->fail(chosen.error());
        if (!chosen->toBool()) {
            emit self->notice(shown(texts::exportCancelled()));
            return;
        }
        // The bytes are moved, not copied, out of the first callback, which is why that one is
        // mutable.
        self->commands_.invoke(NativeCall::raw(QStringLiteral("write_pending_export"), std::move(bytes)),
                               [self, fileName, extension](NativeReply written) {
            if (!self) return;
            if (!written) return self->fail(written.error());
            emit self->notice(extension == QLatin1String("zip") ? shown(texts::zipExported())
                                                                : shownWith(texts::wavExportedAs, userData(fileName)));
        });
    });
}

void SaveFlow::fail(const Error& error) {
    logDiagnostic(QStringLiteral("Native export failed"), error.message);
    emit notice(shownWith(texts::exportFailed, nativeFailure(error)));
}

}  // namespace korvani
