// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "line_format.h"

#include "session/source_file.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

namespace korvani::cli {
namespace {

// Turns one file's result object into a JSON line or CSV row and reads such output back, so that
// an earlier run can be continued. Writing goes from formatLine through jsonText and csvCell;
// reading goes through readStoredOutput, which keeps the exact bytes of each record next to the
// FileKey found in it. Both directions share this column list: the header is built from it, each
// row follows its order, and a stored file has to match it. The reader takes file, size and
// modified from cells 0, 1 and 2, so those three must stay in front.
const char* const kCsvColumns[] = {"file",   "size",  "modified", "status",          "message",     "format",
                                   "sampleRate", "channels", "frames", "start", "silent", "bpm", "key",
                                   "tempoConfidence", "keyStrength", "keyConsensus", "tuningFrequency"};

// A JSON value written as JSON writes it (numbers in their shortest exact form), so a CSV
// cell reads the same as the JSON line's value.
QByteArray jsonText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return {};
    if (value.isString()) return value.toString().toUtf8();
    // QJsonDocument holds only arrays and objects, so the value is wrapped and the brackets are
    // cut off again: 120.5 becomes [120.5], then 120.5.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Quotes a cell only where a separator, quote, line break or outer space requires it, and doubles
// the quotes inside: a "b" becomes "a ""b""".
QByteArray csvCell(const QByteArray& text) {
    const bool quote = text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r') ||
                       text.startsWith(' ') || text.endsWith(' ');
    if (!quote) return text;
    QByteArray quoted = text;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// The cells of each CSV record and the offset just past its line end.
struct CsvRecord {
    QList<QByteArray> cells;
    qsizetype end = 0;
};

// Walks the bytes once, with `quoted` true inside quotes, where commas and line breaks belong to
// the cell and "" stands for one quote. `wasQuoted` lasts until the cell ends, so "a"b sets
// `malformed`, while the quote in a"b is plain text because the cell has already begun. Carriage
// returns outside quotes are dropped, so CRLF files read the same. Parsing continues after
// malformed text; the caller decides what to do.
QList<CsvRecord> csvRecords(const QByteArray& bytes, bool* malformed) {
    QList<CsvRecord> records;
    CsvRecord record;
    QByteArray cell;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c != '"') cell += c;
            else if (i + 1 < bytes.size() && bytes[i + 1] == '"') cell += bytes[++i];
            else quoted = false;
        } else if (c == '"' && cell.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.cells << cell;
            cell.clear();
            wasQuoted = false;
        } else if (c == '\n') {
            record.cells << cell;
            record.end = i + 1;
            records << record;
            record = {};
            cell.clear();
            wasQuoted = false;
        } else if (c != '\r') {
            if (wasQuoted) *malformed = true;  // text after a closing quote
            cell += c;
        }
    }
    return records;  // a record without its line end was cut off and is not one
}

// Both fields must be present with the right type; otherwise the record stays readable but has no
// key to compare.
std::optional<FileKey> keyFrom(const QString& file, const QJsonValue& size, const QJsonValue& modified) {
    if (!size.isDouble() || !modified.isString()) return std::nullopt;
    return FileKey{file, size.toInteger(), modified.toString()};
}

}  // namespace

// A path that cannot be examined gives size 0 and an empty time instead of an error. The time is
// cut to whole milliseconds, so 5 s and 123456789 ns become 5123 ms, written as
// 1970-01-01T00:00:05.123Z.
FileKey FileKey::of(const QString& path) {
    struct stat info = {};
    if (::stat(nativePath(path).constData(), &info) != 0) return {path, 0, {}};
    const qint64 ms = static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return {path, static_cast<qint64>(info.st_size), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)};
}

// Hashes the same three fields that the defaulted == compares, so equal keys have equal hashes.
size_t qHash(const FileKey& key, size_t seed) { return qHashMulti(seed, key.file, key.size, key.modified); }

QByteArray csvHeader() {
    QByteArray header;
    for (const char* column : kCsvColumns) header += (header.isEmpty() ? "" : ",") + QByteArray(column);
    return header;
}

QByteArray formatLine(LineFormat format, QJsonObject line, const std::optional<FileKey>& key) {
    if (format == LineFormat::JsonLines) {
        if (key) {
            line.insert(QStringLiteral("size"), key->size);
            line.insert(QStringLiteral("modified"), key->modified);
        }
        return QJsonDocument(line).toJson(QJsonDocument::Compact);
    }
    const QJsonObject result = line.value(QStringLiteral("result")).toObject();
    QByteArray row;
    for (const char* column : kCsvColumns) {
        const QString name = QString::fromLatin1(column);
        QJsonValue value = line.value(name);
        // These two columns come from `key` alone. Without one the cells are empty, and
        // readStoredOutput then finds no number in the size cell and gives the record no key.
        // Other columns are looked up in the line itself first, then in its nested result.
        if (name == QLatin1String("size")) value = key ? QJsonValue(key->size) : QJsonValue();
        else if (name == QLatin1String("modified")) value = key ? QJsonValue(key->modified) : QJsonValue();
        else if (value.isUndefined()) value = result.value(name);
        // The path as the platform's bytes: a name that is not UTF-8 survives the round trip.
        const QByteArray text = name == QLatin1String("file") ? nativePath(value.toString()) : jsonText(value);
        row += (row.isEmpty() ? "" : ",") + csvCell(text);
    }
    // A row of empty cells still starts with the file, so it is never a blank line.
    return row;
}

std::optional<StoredOutput> readStoredOutput(LineFormat format, const QByteArray& bytes, QString* reason) {
    StoredOutput stored;
    if (format == LineFormat::JsonLines) {
        qsizetype from = 0;
        for (qsizetype end = bytes.indexOf('\n'); end >= 0; from = end + 1, end = bytes.indexOf('\n', from)) {
            const QByteArray line = bytes.mid(from, end - from);
            // Blank lines are passed over without a record, and completeBytes moves only when a
            // record follows them.
            if (line.trimmed().isEmpty()) continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            const QJsonObject object = document.object();
            if (!document.isObject() || !object.value(QStringLiteral("file")).isString()) {
                *reason = QStringLiteral("line %1 is not a JSON line of korvani-cli analyze").arg(stored.lines.size() + 1);
                return std::nullopt;
            }
            stored.lines << StoredLine{bytes.mid(from, end + 1 - from),
                                       keyFrom(object.value(QStringLiteral("file")).toString(),
                                               object.value(QStringLiteral("size")), object.value(QStringLiteral("modified")))};
            stored.completeBytes = end + 1;
        }
        return stored;
    }
    bool malformed = false;
    const QList<CsvRecord> records = csvRecords(bytes, &malformed);
    if (records.isEmpty()) return stored;
    if (malformed || records.front().cells.join(',') != csvHeader()) {
        *reason = QStringLiteral("it does not begin with the CSV header of korvani-cli analyze");
        return std::nullopt;
    }
    // Each record's bytes run from the end of the one before it to its own end. With a header
    // ending at offset 150 and a first record ending at 210, that record is bytes 150 to 209, line
    // end included.
    qsizetype from = stored.headerBytes = records.front().end;
    stored.completeBytes = from;
    const qsizetype columns = std::size(kCsvColumns);
    for (qsizetype i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        if (record.cells.size() != columns) {
            *reason = QStringLiteral("record %1 does not have the %2 columns of the header").arg(i).arg(columns);
            return std::nullopt;
        }
        bool ok = false;
        const qint64 size = record.cells[1].toLongLong(&ok);
        std::optional<FileKey> key;
        if (ok) key = FileKey{pathFromNative(record.cells[0]), size, QString::fromUtf8(record.cells[2])};
        stored.lines << StoredLine{bytes.mid(from, record.end - from), key};
        from = stored.completeBytes = record.end;
    }
    return stored;
}

}  // namespace korvani::cli
