// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/stored_zip.h"
#include "jobs/export/export_texts.h"

#include "core/audio/little_endian.h"
#include "core/base/large_pages.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvani {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // needed: 2.0; made by: 2.0 on host 0 (MS-DOS / FAT)
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
// Every size and offset of a non-Zip64 archive must stay below this.
constexpr std::uint64_t kMaxZip32 = 0xFFFFFFFFull;
// An entry's data is written and checksummed a slice at a time, so the checksum reads
// what is still in cache.
constexpr std::size_t kSliceBytes = 64 * 1024;

bool isAscii(const QByteArray& utf8) {
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What the local and the central header of an entry share, from "version needed" on.
void putCommon(char* at, std::uint16_t flags, std::uint32_t dosTime, std::uint32_t crc, std::uint32_t size,
               std::uint16_t nameBytes) {
    putLe16(at, kVersion);
    putLe16(at + 2, flags);
    putLe16(at + 4, 0);  // stored
    putLe32(at + 6, dosTime);
    putLe32(at + 10, crc);
    putLe32(at + 14, size);  // compressed
    putLe32(at + 18, size);  // uncompressed
    putLe16(at + 22, nameBytes);
    putLe16(at + 24, 0);  // no extra field
}

}  // namespace

std::uint32_t dosDateTime(const QDateTime& localTime) {
    QDate date = localTime.date();
    QTime time = localTime.time();
    if (!date.isValid() || date.year() < 1980) {
        date = QDate(1980, 1, 1);
        time = QTime(0, 0);
    } else if (date.year() > 2107) {
        date = QDate(2107, 12, 31);
        time = QTime(23, 59, 58);
    }
    // 2026-03-15 14:30:09 gives the date 46 << 9 | 3 << 5 | 15 = 23663 and the time 14 << 11 | 30
    // << 5 | 4 = 29636; the odd second is lost and reads back as 8.
    const auto dosDate = static_cast<std::uint32_t>((date.year() - 1980) << 9 | date.month() << 5 | date.day());
    const auto dosTime = static_cast<std::uint32_t>(time.hour() << 11 | time.minute() << 5 | time.second() / 2);
    return dosDate << 16 | dosTime;
}

struct StoredZipWriter::State {
    QByteArray bytes;  // the allocation; the archive is its first `end` bytes
    std::uint64_t end = 0;
    QByteArray central;
    std::uint16_t entries = 0;
    std::uint32_t dosTime = 0;
    bool failed = false;

    // Room for `more` bytes past the end. Grows geometrically; pages past the written end are
    // never touched.
    char* reserve(std::uint64_t more) {
        const std::uint64_t needed = end + more;
        if (needed > static_cast<std::uint64_t>(bytes.size())) {
            const auto grown = std::max<std::uint64_t>(needed, static_cast<std::uint64_t>(bytes.size() + bytes.size() / 2));
            bytes.resize(static_cast<qsizetype>(grown));
            preferLargePages(bytes.data(), static_cast<std::size_t>(bytes.size()));
        }
        return bytes.data() + end;
    }
};

StoredZipWriter::StoredZipWriter(const QDateTime& modified, qsizetype expectedBytes)
    : state_(std::make_unique<State>()) {
    state_->bytes = QByteArray(std::max<qsizetype>(expectedBytes, kEndRecordBytes), Qt::Uninitialized);
    preferLargePages(state_->bytes.data(), static_cast<std::size_t>(state_->bytes.size()));
    state_->dosTime = dosDateTime(modified);
}

StoredZipWriter::~StoredZipWriter() = default;

qsizetype StoredZipWriter::overheadBytes(qsizetype utf8NameBytes) {
    return static_cast<qsizetype>(kLocalHeaderBytes + kCentralHeaderBytes) + 2 * utf8NameBytes;
}

Status StoredZipWriter::add(const QString& name, QByteArrayView data) {
    return add(name, static_cast<std::uint64_t>(data.size()), [data](std::uint64_t offset, char* out, std::size_t length) {
        std::memcpy(out, data.data() + offset, length);
    });
}

Status StoredZipWriter::add(const QString& name, std::uint64_t size, const Fill& fill) {
    State& state = *state_;
    if (state.failed) return Error{texts::zipNotWritten()};
    const QByteArray utf8 = name.toUtf8();
    const auto nameBytes = static_cast<std::uint64_t>(utf8.size());
    // The whole archive, this entry's central header and the end record included, has to fit
    // the 32-bit fields (and the entry count its 16 bits).
    const std::uint64_t after = state.end + kLocalHeaderBytes + nameBytes + size +
                                static_cast<std::uint64_t>(state.central.size()) + kCentralHeaderBytes + nameBytes +
                                kEndRecordBytes;
    if (after >= kMaxZip32 || state.entries == 0xFFFF) {
        state.failed = true;
        return Error{texts::zipTooLarge()};
    }
    const std::uint16_t flags = isAscii(utf8) ? 0 : kUtf8NameFlag;
    const auto offset = static_cast<std::uint32_t>(state.end);

    char* local = state.reserve(kLocalHeaderBytes + nameBytes + size);
    char* data = local + kLocalHeaderBytes + nameBytes;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::uint64_t at = 0; at < size; at += kSliceBytes) {
        const auto slice = static_cast<std::size_t>(std::min<std::uint64_t>(kSliceBytes, size - at));
        fill(at, data + at, slice);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data + at), static_cast<uInt>(slice));
    }
    putLe32(local, kLocalSignature);
    putCommon(local + 4, flags, state.dosTime, static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(size),
              static_cast<std::uint16_t>(nameBytes));
    std::memcpy(local + kLocalHeaderBytes, utf8.constData(), nameBytes);
    state.end += kLocalHeaderBytes + nameBytes + size;

    const qsizetype at = state.central.size();
    state.central.resize(at + static_cast<qsizetype>(kCentralHeaderBytes + nameBytes));
    char* central = state.central.data() + at;
    putLe32(central, kCentralSignature);
    putLe16(central + 4, kVersion);  // made by
    putCommon(central + 6, flags, state.dosTime, static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(size),
              static_cast<std::uint16_t>(nameBytes));
    putLe16(central + 32, 0);  // no comment
    putLe16(central + 34, 0);  // disk
    putLe16(central + 36, 0);  // internal attributes
    putLe32(central + 38, 0);  // external attributes
    putLe32(central + 42, offset);
    std::memcpy(central + kCentralHeaderBytes, utf8.constData(), nameBytes);
    ++state.entries;
    return succeeded();
}

Result<QByteArray> StoredZipWriter::finish() {
    State& state = *state_;
    if (state.failed) return Error{texts::zipNotWritten()};
    state.failed = true;  // spent
    const auto centralOffset = static_cast<std::uint32_t>(state.end);
    const auto centralBytes = static_cast<std::size_t>(state.central.size());
    char* out = state.reserve(centralBytes + kEndRecordBytes);
    std::memcpy(out, state.central.constData(), centralBytes);
    char* record = out + centralBytes;
    putLe32(record, kEndSignature);
    putLe16(record + 4, 0);  // this disk
    putLe16(record + 6, 0);  // the central directory's disk
    putLe16(record + 8, state.entries);
    putLe16(record + 10, state.entries);
    putLe32(record + 12, static_cast<std::uint32_t>(centralBytes));
    putLe32(record + 16, centralOffset);
    putLe16(record + 20, 0);  // no comment
    state.end += centralBytes + kEndRecordBytes;
    QByteArray archive = std::move(state.bytes);
    archive.truncate(static_cast<qsizetype>(state.end));
    return archive;
}

}  // namespace korvani
