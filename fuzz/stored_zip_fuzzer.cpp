// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The stored ZIP writer with any entry names and contents, read back by minizip's reader:
// every entry comes back under its name with its bytes, stored.
#include "fuzz_support.h"

#include "jobs/export/stored_zip.h"

#include <minizip/unzip.h>

#include <QDateTime>

#include <algorithm>
#include <cstring>

using namespace korvani;

namespace {

// Serves both for what goes into the writer and for what the reader returns, so the two lists can
// be compared index by index.
struct Entry {
    QString name;
    QByteArray data;
};

// minizip's reader over an archive held in memory.
struct MemoryFile {
    // Borrowed, not owned: the archive must outlive the stream.
    const QByteArray* bytes;
    uLong at = 0;
};

// The archive arrives through `opaque`, so the path and the mode are ignored. The stream allocated
// here is freed in closeMemory.
voidpf openMemory(voidpf opaque, const char*, int) { return new MemoryFile{static_cast<const QByteArray*>(opaque)}; }
uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    // Clamped so that a position at or past the end leaves 0 bytes instead of wrapping the
    // unsigned difference.
    const uLong available = static_cast<uLong>(file->bytes->size()) - std::min<uLong>(file->at, static_cast<uLong>(file->bytes->size()));
    const uLong count = std::min(size, available);
    std::memcpy(buffer, file->bytes->constData() + file->at, count);
    file->at += count;
    return count;
}
uLong writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }
long tellMemory(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->at); }
// Returns 0 on success, as minizip expects. In a 100-byte archive at position 40, an offset of 10
// from the current position leads to 50; position 100 itself is allowed, 101 is refused and leaves
// the position as it was.
long seekMemory(voidpf, voidpf stream, uLong offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    const uLong base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->at : static_cast<uLong>(file->bytes->size());
    if (base + offset > static_cast<uLong>(file->bytes->size())) return -1;
    file->at = base + offset;
    return 0;
}
int closeMemory(voidpf, voidpf stream) {
    delete static_cast<MemoryFile*>(stream);
    return 0;
}
// After a short read minizip asks here whether it was an error; 0 makes it count as the end of the
// data.
int errorMemory(voidpf, voidpf) { return 0; }

// Reads an archive held in memory with minizip's own reader.
std::vector<Entry> readBack(const QByteArray& archive) {
    std::vector<Entry> entries;
    // The last field is handed to openMemory as `opaque`. It is not a const pointer, hence the
    // cast; openMemory makes it const again.
    zlib_filefunc_def functions{openMemory, readMemory, writeMemory, tellMemory, seekMemory, closeMemory, errorMemory,
                                const_cast<QByteArray*>(&archive)};
    unzFile zip = unzOpen2("archive", &functions);
    fuzz::require(zip != nullptr, "the archive opens");
    // Any result other than UNZ_OK ends the loop, an error as well as the end of the list; the
    // caller's comparison of the counts catches entries lost that way.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info info{};
        // Names have at most 39 input bytes, and an invalid byte grows to three as U+FFFD, so 117
        // bytes and the ending NUL fit.
        char name[1024];
        fuzz::require(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK, "entry header");
        fuzz::require(info.compression_method == 0, "stored");
        fuzz::require(unzOpenCurrentFile(zip) == UNZ_OK, "entry opens");
        QByteArray data(static_cast<qsizetype>(info.uncompressed_size), '\0');
        const int read = data.isEmpty() ? 0 : unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
        fuzz::require(read == data.size(), "entry reads whole");
        // minizip compares the CRC on closing, and only once the entry has been read to its end,
        // so the full read must come first.
        fuzz::require(unzCloseCurrentFile(zip) == UNZ_OK, "entry CRC matches");
        entries.push_back({QString::fromUtf8(name), data});
    }
    unzClose(zip);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in({data, size});
    std::vector<Entry> entries;
    const int count = in.byte() % 5;
    for (int e = 0; e < count; ++e) {
        QByteArray name;
        // Export names never hold a NUL, which ends a name in the reader.
        for (int i = in.byte() % 40; i > 0; --i) name.append(static_cast<char>(std::max<std::uint8_t>(in.byte(), 1)));
        QByteArray body;
        // Stops when the input runs out, whereas a name is then filled up with bytes of value 1.
        for (int i = in.u16() % 600; i > 0 && in.left() > 0; --i) body.append(static_cast<char>(in.byte()));
        entries.push_back({QString::fromUtf8(name), body});
    }
    // Years run from 1970 to 2225, past both ends of the 1980 to 2107 that a ZIP's DOS date can
    // hold.
    StoredZipWriter writer(QDateTime(QDate(1970 + in.byte(), 1 + in.byte() % 12, 1), QTime(in.byte() % 24, 0)));
    // The writer may refuse an entry; only the accepted ones are expected back, in the order they
    // were added.
    std::vector<Entry> added;
    for (const Entry& entry : entries)
        if (writer.add(entry.name, entry.data)) added.push_back(entry);
    const auto archive = writer.finish();
    fuzz::require(archive.ok(), "the archive is written");
    if (added.empty()) {
        // Only the end record, which minizip's reader does not open.
        fuzz::require(archive->size() == StoredZipWriter::kEndRecordBytes, "an empty archive is its end record");
        return 0;
    }
    const std::vector<Entry> back = readBack(*archive);
    // Must hold before the loop, which uses the same index in both lists.
    fuzz::require(back.size() == added.size(), "every entry comes back");
    for (std::size_t i = 0; i < back.size(); ++i) {
        fuzz::require(back[i].name == added[i].name, "under its name");
        fuzz::require(back[i].data == added[i].data, "with its bytes");
    }
    return 0;
}
