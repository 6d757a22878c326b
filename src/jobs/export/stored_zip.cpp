// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/stored_zip.h"
#include "jobs/export/export_texts.h"

#include "core/base/large_pages.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace korvani {
namespace {

// Builds a ZIP archive in a growing memory buffer by giving minizip file callbacks that act on a
// MemoryFile instead of a disk file. The StoredZipWriter constructor opens the archive on that
// buffer, add() writes one whole entry per call, and finish() closes the archive and moves the
// buffer out. A failure on the way latches State::failed, after which add() and finish() return
// errors, so a caller never receives a half-written archive.
constexpr uLong kVersionMadeBy = 20;  // 2.0, host system 0 (MS-DOS / FAT)
constexpr uLong kUtf8NameFlag = 0x0800;
constexpr qsizetype kLocalHeaderBytes = 30;
constexpr qsizetype kCentralHeaderBytes = 46;
// Every size and offset of a non-Zip64 archive must stay below this; minizip would switch
// to Zip64 records at it.
constexpr std::uint64_t kMaxZip32 = 0xFFFFFFFFull;
// Entry data goes to minizip in slices that stay in cache between its checksum and copy.
constexpr qsizetype kSliceBytes = 64 * 1024;


// The archive in memory: `bytes` is the allocation, `end` the written length.
struct MemoryFile {
    QByteArray bytes;
    qint64 end = 0;
    // Falls behind `end` when minizip seeks back to fill in a header that is already written.
    qint64 position = 0;
    bool failed = false;
};

// The opaque pointer is the MemoryFile itself, so it serves as the stream handed to the other
// callbacks.
voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK readMemory(voidpf, voidpf, void*, uLong) { return 0; }

uLong ZCALLBACK writeMemory(voidpf, voidpf stream, const void* data, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    const qint64 needed = file->position + static_cast<qint64>(size);
    // With a full buffer of 1,000,000 bytes, a 10-byte write grows it to 1,500,000, while a write
    // ending at 2,000,000 grows it to exactly that.
    if (needed > file->bytes.size()) {
        // Grow geometrically; pages past the written end are never touched.
        const qint64 grown = std::max<qint64>(needed, file->bytes.size() + file->bytes.size() / 2);
        file->bytes.resize(static_cast<qsizetype>(grown));
        preferLargePages(file->bytes.data(), static_cast<std::size_t>(file->bytes.size()));
    }
    std::memcpy(file->bytes.data() + file->position, data, size);
    file->position = needed;
    // Overwriting earlier bytes must not shorten the archive, hence the maximum.
    file->end = std::max(file->end, file->position);
    return size;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) {
    return static_cast<ZPOS64_T>(static_cast<MemoryFile*>(stream)->position);
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->end;
    const qint64 target = base + static_cast<qint64>(offset);
    // Refusing targets beyond the written length keeps uninitialized buffer bytes from becoming a
    // gap inside the archive.
    if (target < 0 || target > file->end) {
        file->failed = true;
        return -1;
    }
    file->position = target;
    return 0;
}

// The buffer has to survive the close, because finish() takes it only after zipClose has written
// the central directory.
int ZCALLBACK closeMemory(voidpf, voidpf) { return 0; }

int ZCALLBACK testErrorMemory(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->failed ? 1 : 0; }

bool isAscii(const QByteArray& utf8) {
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
    MemoryFile file;
    zipFile zip = nullptr;
    uLong dosTime = 0;
    // Central headers owed for the entries added so far. minizip holds them back until zipClose,
    // so `file.end` does not include them yet.
    std::uint64_t centralBytes = 0;
    bool failed = false;
};

StoredZipWriter::StoredZipWriter(const QDateTime& modified, qsizetype expectedBytes)
    : state_(std::make_unique<State>()) {
    // The lower bound leaves room for the end record, so an archive without entries fits without
    // growing.
    state_->file.bytes = QByteArray(std::max<qsizetype>(expectedBytes, kEndRecordBytes), Qt::Uninitialized);
    preferLargePages(state_->file.bytes.data(), static_cast<std::size_t>(state_->file.bytes.size()));
    state_->dosTime = dosDateTime(modified);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = testErrorMemory;
    // State lives on the heap, so this address stays valid for as long as minizip holds it.
    functions.opaque = &state_->file;
    state_->zip = zipOpen2_64(&state_->file, APPEND_STATUS_CREATE, nullptr, &functions);
    state_->failed = state_->zip == nullptr;
}

StoredZipWriter::~StoredZipWriter() {
    // Reached with an open archive only if finish() never closed it; zipClose still writes into
    // the buffer here, and state_ is destroyed after this body.
    if (state_->zip != nullptr) zipClose(state_->zip, nullptr);
}

qsizetype StoredZipWriter::overheadBytes(qsizetype utf8NameBytes) {
    // The name appears in both headers, so a 9-byte name costs 30 + 46 + 18 = 94 bytes.
    return kLocalHeaderBytes + kCentralHeaderBytes + 2 * utf8NameBytes;
}

Status StoredZipWriter::add(const QString& name, QByteArrayView data) {
    State& state = *state_;
    if (state.failed) return Error{texts::zipNotWritten()};
    const QByteArray utf8 = name.toUtf8();
    // The whole archive, this entry's central header and the end record included, has to fit
    // the 32-bit fields.
    const std::uint64_t after = static_cast<std::uint64_t>(state.file.end) + kLocalHeaderBytes +
                                static_cast<std::uint64_t>(utf8.size()) + static_cast<std::uint64_t>(data.size()) +
                                state.centralBytes + kCentralHeaderBytes + static_cast<std::uint64_t>(utf8.size()) +
                                kEndRecordBytes;
    // A first entry with a 5-byte name and 1000 bytes of data gives 30 + 5 + 1000 + 46 + 5 + 22 =
    // 1108. Checking before minizip is called means an entry that is too large writes nothing.
    if (after >= kMaxZip32) {
        state.failed = true;
        return Error{texts::zipTooLarge()};
    }

    zip_fileinfo info{};
    // minizip uses this value only when it is nonzero, which the clamp to 1980-01-01 or later
    // guarantees.
    info.dosDate = state.dosTime;
    const uLong flags = isAscii(utf8) ? 0 : kUtf8NameFlag;
    int result = zipOpenNewFileInZip4_64(state.zip, utf8.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         0 /* stored */, 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                         nullptr, 0, kVersionMadeBy, flags, 0 /* no Zip64 */);
    // 150,000 bytes go in as 65,536, 65,536 and 18,928. Empty data skips the loop but still yields
    // an entry.
    for (qsizetype at = 0; result == ZIP_OK && at < data.size(); at += kSliceBytes) {
        const qsizetype slice = std::min(kSliceBytes, data.size() - at);
        result = zipWriteInFileInZip(state.zip, data.data() + at, static_cast<unsigned>(slice));
    }
    // Closing the entry makes minizip seek back and put the checksum and sizes into the local
    // header.
    if (result == ZIP_OK) result = zipCloseFileInZip(state.zip);
    if (result != ZIP_OK || state.file.failed) {
        state.failed = true;
        return Error{texts::zipNotWritten()};
    }
    state.centralBytes += kCentralHeaderBytes + static_cast<std::uint64_t>(utf8.size());
    return succeeded();
}

Result<QByteArray> StoredZipWriter::finish() {
    State& state = *state_;
    if (state.failed || state.zip == nullptr) return Error{texts::zipNotWritten()};
    const int result = zipClose(state.zip, nullptr);
    // zipClose has freed the handle even if it failed, so the destructor must not close it again.
    state.zip = nullptr;
    state.failed = true;  // spent
    if (result != ZIP_OK || state.file.failed) return Error{texts::zipNotWritten()};
    QByteArray archive = std::move(state.file.bytes);
    // Cuts off the spare room left by the size estimate or by growth.
    archive.truncate(static_cast<qsizetype>(state.file.end));
    return archive;
}

}  // namespace korvani
