// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace korvani::cli {

enum class LineFormat { JsonLines, Csv };

// What a line says about the file it describes: a file whose path, size and modification
// time are unchanged need not be analysed again.
struct FileKey {
    QString file;
    qint64 size = 0;
    QString modified;  // UTC, ISO 8601 with milliseconds; empty when the file does not exist

    static FileKey of(const QString& path);
    friend bool operator==(const FileKey&, const FileKey&) = default;
};
size_t qHash(const FileKey& key, size_t seed = 0);

// The record of one file in the output's format, without the line end. JSON lines are the
// object as it is (plus `size` and `modified` when `key` is given); CSV rows pick the
// columns of `csvHeader()` from the same object and always carry the key.
QByteArray formatLine(LineFormat format, QJsonObject line, const std::optional<FileKey>& key);
QByteArray csvHeader();

// One record as read back from an output file.
struct StoredLine {
    QByteArray bytes;  // with its line end
    std::optional<FileKey> key;  // none when the record names no size and time (an older run)
};

struct StoredOutput {
    QList<StoredLine> lines;  // the records after the CSV header, in file order
    qsizetype completeBytes = 0;  // where the last whole record ends; a cut-off tail lies beyond
    qsizetype headerBytes = 0;    // the CSV header with its line end; 0 for JSON lines
};

// Splits what an earlier run wrote. Fails, with the reason, on text that is no output of
// `format` (another format, a foreign file), so a mistyped --output is never rewritten.
std::optional<StoredOutput> readStoredOutput(LineFormat format, const QByteArray& bytes, QString* reason);

}  // namespace korvani::cli
