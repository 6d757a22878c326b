// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "core/base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace korvani {

// MS-DOS date (high 16 bits) and time (low 16 bits) of a local time, 2-second resolution,
// clamped to the years the format can hold (1980 to 2107).
std::uint32_t dosDateTime(const QDateTime& localTime);

// Writes a ZIP archive of stored (uncompressed) entries into memory, one entry at a time,
// so a caller can drop each entry's bytes once they are in. Headers: version needed 20,
// made by 20 on host 0, flag 0x0800 only for names outside ASCII, no extra fields, data
// descriptors, Zip64 records or comments.
class StoredZipWriter {
public:
    // `expectedBytes` sizes the buffer once; the archive grows past it if needed.
    StoredZipWriter(const QDateTime& modified, qsizetype expectedBytes = 0);
    ~StoredZipWriter();
    StoredZipWriter(const StoredZipWriter&) = delete;
    StoredZipWriter& operator=(const StoredZipWriter&) = delete;

    // Appends one entry; `name` is stored in UTF-8.
    Status add(const QString& name, QByteArrayView data);
    // Writes bytes [offset, offset + length) of an entry's data to `out`.
    using Fill = std::function<void(std::uint64_t offset, char* out, std::size_t length)>;
    // Appends one entry of `size` bytes that `fill` writes a slice at a time, so its data
    // never needs a whole buffer of its own.
    Status add(const QString& name, std::uint64_t size, const Fill& fill);
    // Writes the central directory and hands the archive over. The writer is spent after.
    Result<QByteArray> finish();

    // What an archive holds besides its entries' data: local and central headers, end record.
    static qsizetype overheadBytes(qsizetype utf8NameBytes);
    static constexpr qsizetype kEndRecordBytes = 22;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace korvani
