// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "export_checks.h"
#include "jobs/export/entry_names.h"
#include "jobs/export/stored_zip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <cstring>
#include <random>

namespace korvani {
namespace {

using namespace exportchecks;

// Tests the stored-ZIP writer, its DOS timestamps and the naming of archive entries. Seeded
// pseudo-random payloads go into archives that are checked in two ways: one is written to disk,
// read back by other ZIP readers and compared field by field through a JSON report, the other is
// compared byte for byte with what minizip builds in memory. A writer is constructed with a
// timestamp, then given its entries, then finished once. The name tests check that repeated names
// become distinct and still fit in 255 bytes of UTF-8.
QByteArray noise(qsizetype size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing archive can be built
    // again exactly.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // The loop assigns each byte, which is why the array may start uninitialized; the cast keeps
    // the low eight bits of a 32-bit draw.
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// flags is the general purpose flag word the headers should carry: 0 for a plain ASCII name,
// 0x0800 (bit 11, name in UTF-8) once the name has other characters. The first test expects it
// from the writer, while minizipArchive passes it to minizip as input.
struct Entry {
    QString name;
    QByteArray data;
    int flags;
};

TEST(StoredZip, IndependentReadersAcceptEveryHeaderField) {
    const std::vector<Entry> entries = {
        {"Loop_A-Minor_120BPM.wav", noise(70001, 1), 0},  // more than one write slice, odd size
        {QString::fromUtf8("Straße_C-Major_98.5BPM.wav"), noise(3, 2), 0x0800},
        {"empty.wav", QByteArray(), 0},
    };
    // Odd seconds: the format keeps two-second steps.
    const QDateTime written(QDate(2024, 5, 6), QTime(13, 14, 15));
    StoredZipWriter writer(written);  // no size hint: the buffer has to grow
    for (const Entry& entry : entries) ASSERT_TRUE(writer.add(entry.name, entry.data).ok());
    const Result<QByteArray> archive = writer.finish();
    ASSERT_TRUE(archive.ok());

    const QString dir = scratch("stored-zip");
    const QString path = dir + "/archive.zip";
    ASSERT_TRUE(writeFile(path, *archive));
    EXPECT_EQ(unzipTest(path), 0);
    const auto report = inspectZip(path, dir + "/out");
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE((*report)["testzip"].isNull());
    EXPECT_EQ((*report)["zip64OrDescriptorMarkers"].toInt(), 0);
    EXPECT_EQ((*report)["archiveComment"].toInt(), 0);

    const QJsonArray infos = (*report)["entries"].toArray();
    const QJsonArray locals = (*report)["local"].toArray();
    const QJsonArray centrals = (*report)["central"].toArray();
    // These sizes must hold before the loop indexes the three arrays in step with entries.
    ASSERT_EQ(infos.size(), 3);
    ASSERT_EQ(locals.size(), 3);
    ASSERT_EQ(centrals.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(entries[static_cast<std::size_t>(i)].name.toStdString());
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        const QJsonObject info = infos[i].toObject();
        const QJsonObject local = locals[i].toObject();
        const QJsonObject central = centrals[i].toObject();
        // A CRC uses all 32 bits and can exceed the range of int, for which toInt would return its
        // default. A double holds any 32-bit integer exactly, so the CRCs are compared as doubles.
        const double crc = zlibCrc(entry.data);

        EXPECT_EQ(info["name"].toString(), entry.name);
        // Method 0 means stored, so the compressed size must equal the size of the data.
        EXPECT_EQ(info["method"].toInt(), 0);
        EXPECT_EQ(info["size"].toInteger(), entry.data.size());
        EXPECT_EQ(info["csize"].toInteger(), entry.data.size());
        EXPECT_EQ(info["crc"].toDouble(), crc);
        EXPECT_EQ(info["flags"].toInt(), entry.flags);
        EXPECT_EQ(info["createVersion"].toInt(), 20);
        EXPECT_EQ(info["createSystem"].toInt(), 0);
        EXPECT_EQ(info["extractVersion"].toInt(), 20);
        EXPECT_EQ(info["extra"].toInt(), 0);
        EXPECT_EQ(info["comment"].toInt(), 0);
        // Second 15 reads back as 14: the DOS field holds 15 / 2 = 7, and readers double it again.
        EXPECT_EQ(QJsonDocument(info["dateTime"].toArray()).toJson(QJsonDocument::Compact), "[2024,5,6,13,14,14]");

        // The local header says the same as the central one: no sizes left for a descriptor.
        for (const QJsonObject& record : {local, central}) {
            EXPECT_EQ(record["needed"].toInt(), 20);
            EXPECT_EQ(record["flags"].toInt(), entry.flags);
            EXPECT_EQ(record["method"].toInt(), 0);
            EXPECT_EQ(record["crc"].toDouble(), crc);
            EXPECT_EQ(record["size"].toInteger(), entry.data.size());
            EXPECT_EQ(record["csize"].toInteger(), entry.data.size());
            EXPECT_EQ(record["extraLength"].toInt(), 0);
            EXPECT_EQ(record["name"].toString(), entry.name);
            EXPECT_EQ(record["dos"].toDouble(), static_cast<double>(dosDateTime(written)));
        }
        EXPECT_EQ(central["made"].toInt(), 20);
        EXPECT_EQ(central["commentLength"].toInt(), 0);
        EXPECT_EQ(central["disk"].toInt(), 0);
        EXPECT_EQ(central["internal"].toInt(), 0);
        EXPECT_EQ(central["external"].toInt(), 0);
        // Readers find an entry's data by this offset, so the central record has to name the place
        // where the local header stands.
        EXPECT_EQ(central["offset"].toInteger(), local["offset"].toInteger());
        EXPECT_EQ(readFile(dir + "/out/" + entry.name), entry.data);
    }
    const QJsonObject end = (*report)["end"].toObject();
    // The end record counts the entries of the whole archive and those on this disk; a single-disk
    // archive has the same number in both.
    EXPECT_EQ(end["entries"].toInt(), 3);
    EXPECT_EQ(end["entriesHere"].toInt(), 3);
    EXPECT_EQ(end["disk"].toInt(), 0);
    EXPECT_EQ(end["cdDisk"].toInt(), 0);
    EXPECT_EQ(end["commentLength"].toInt(), 0);
    EXPECT_TRUE(end["cdStartMatches"].toBool());
    EXPECT_TRUE(end["endsFile"].toBool());
}

// minizip's writer with the options that give the same header rules, as the program used it
// before it wrote its archives itself: the two must agree to the byte.
QByteArray minizipArchive(const QDateTime& written, const std::vector<Entry>& entries) {
    // The stream behind minizip's callbacks. position can lie before the end of bytes, because
    // minizip seeks back into the local header to fill in the CRC and sizes once an entry's data
    // is written.
    struct Memory {
        QByteArray bytes;
        qint64 position = 0;
    } memory;
    zlib_filefunc64_def functions{};
    // The callbacks are C function pointers, so these lambdas cannot capture; their state travels
    // as the stream pointer. Open hands back opaque, which must not be null, since minizip takes a
    // null stream for a failed open.
    functions.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
    // An archive created from nothing is only written, so no bytes are needed from here.
    functions.zread_file = [](voidpf, voidpf, void*, uLong) -> uLong { return 0; };
    functions.zwrite_file = [](voidpf, voidpf stream, const void* data, uLong size) -> uLong {
        auto* file = static_cast<Memory*>(stream);
        // Grows only when the write passes the end. Patching 12 bytes at position 14 of a 100-byte
        // buffer ends at 26, so the size stays and the bytes are overwritten in place.
        if (file->position + static_cast<qint64>(size) > file->bytes.size())
            file->bytes.resize(static_cast<qsizetype>(file->position + static_cast<qint64>(size)));
        std::memcpy(file->bytes.data() + file->position, data, size);
        file->position += static_cast<qint64>(size);
        return size;
    };
    functions.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T {
        return static_cast<ZPOS64_T>(static_cast<Memory*>(stream)->position);
    };
    functions.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        auto* file = static_cast<Memory*>(stream);
        // An origin other than current or end counts from the start, so the base is 0.
        const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? file->position
                            : origin == ZLIB_FILEFUNC_SEEK_END ? file->bytes.size()
                                                               : 0;
        file->position = base + static_cast<qint64>(offset);
        return 0;
    };
    functions.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    functions.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    functions.opaque = &memory;
    zipFile zip = zipOpen2_64(&memory, APPEND_STATUS_CREATE, nullptr, &functions);
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // A nonzero dosDate makes minizip ignore the separate calendar fields, which stay zeroed.
        info.dosDate = dosDateTime(written);
        const QByteArray name = entry.name.toUtf8();
        // The three zeros after the null comment are method, level and raw: the data is stored, so
        // the deflate settings behind them have no effect. 20 is the version made by, followed by
        // the flags, and the last 0 turns zip64 off, which keeps its extra field out of the
        // headers.
        zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 20, static_cast<uLong>(entry.flags), 0);
        zipWriteInFileInZip(zip, entry.data.constData(), static_cast<unsigned>(entry.data.size()));
        // Closing completes this entry's header and must come before the next entry is opened.
        zipCloseFileInZip(zip);
    }
    // The central directory and end record are written here, so the bytes are complete only after
    // this call.
    zipClose(zip, nullptr);
    return memory.bytes;
}

TEST(StoredZip, SameBytesAsMinizipWithEntriesAddedWholeOrInSlices) {
    const std::vector<Entry> entries = {
        {"Loop_A-Minor_120BPM.wav", noise(200001, 3), 0},  // several slices, odd size
        {QString::fromUtf8("Straße_C-Major_98.5BPM.wav"), noise(65536, 4), 0x0800},
        {"empty.wav", QByteArray(), 0},
        {QString::fromUtf8("ドラム_F#-Minor_140BPM.wav"), noise(1, 5), 0x0800},
    };
    // Both sides take the stamp from dosDateTime, so equal bytes prove nothing about the date
    // conversion itself; the DosDateTime test covers that.
    const QDateTime written(QDate(2026, 12, 24), QTime(18, 30, 7));
    const QByteArray expected = minizipArchive(written, entries);

    StoredZipWriter whole(written);
    for (const Entry& entry : entries) ASSERT_TRUE(whole.add(entry.name, entry.data).ok());
    EXPECT_EQ(*whole.finish(), expected);

    // Filled a slice at a time, straight into the archive, as the export writes its WAVs.
    StoredZipWriter sliced(written, 1000);  // too small a size hint: it has to grow
    for (const Entry& entry : entries) {
        const QByteArray& data = entry.data;
        // This overload is told the size first and then asks for the data in pieces: the callback
        // must put length bytes, starting at offset in the entry, into out.
        ASSERT_TRUE(sliced.add(entry.name, static_cast<std::uint64_t>(data.size()),
                               [&data](std::uint64_t offset, char* out, std::size_t length) {
                                   // ASSERT returns from the lambda alone, which works because it
                                   // returns void, and it keeps the copy below from reading past
                                   // the source.
                                   ASSERT_LE(offset + length, static_cast<std::uint64_t>(data.size()));
                                   std::memcpy(out, data.constData() + offset, length);
                               })
                        .ok());
    }
    EXPECT_EQ(*sliced.finish(), expected);
}

TEST(StoredZip, EmptyArchiveIsAnEndRecordOnly) {
    // The 1 MiB size hint may only reserve room; it must not show in the length of the finished
    // archive.
    StoredZipWriter writer(QDateTime::currentDateTime(), 1 << 20);
    const Result<QByteArray> archive = writer.finish();
    ASSERT_TRUE(archive.ok());
    EXPECT_EQ(archive->size(), StoredZipWriter::kEndRecordBytes);
    EXPECT_FALSE(writer.finish().ok());  // spent
}

TEST(StoredZip, DosDateTimeKeepsTwoSecondStepsAndTheFormatsYears) {
    struct Case {
        QDateTime time;
        unsigned year, month, day, hour, minute, second;
    };
    // The year has seven bits counted from 1980, so it ends at 1980 + 127 = 2107. Times outside
    // that range are clamped to the first or last moment the format can hold.
    const Case cases[] = {
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), 2024, 12, 31, 23, 59, 58},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1)), 1980, 1, 1, 0, 0, 0},
        {QDateTime(QDate(1979, 6, 1), QTime(12, 0, 0)), 1980, 1, 1, 0, 0, 0},
        {QDateTime(QDate(2200, 6, 1), QTime(12, 0, 0)), 2107, 12, 31, 23, 59, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODate).toStdString());
        const std::uint32_t value = dosDateTime(c.time);
        // The date is the high half. For 2024-12-31 it is 44 << 9 | 12 << 5 | 31 = 22943, and
        // 22943 >> 9 gives 44 again, the years since 1980.
        const std::uint32_t date = value >> 16;
        const std::uint32_t time = value & 0xFFFF;
        EXPECT_EQ((date >> 9) + 1980, c.year);
        EXPECT_EQ((date >> 5) & 0xF, c.month);
        EXPECT_EQ(date & 0x1F, c.day);
        // The hour is the top five bits of a value already cut to 16, so it needs no mask.
        EXPECT_EQ(time >> 11, c.hour);
        EXPECT_EQ((time >> 5) & 0x3F, c.minute);
        EXPECT_EQ((time & 0x1F) * 2, c.second);
    }
}

TEST(EntryNames, RepeatedNamesGetACounterBeforeTheExtension) {
    struct Case {
        QStringList names;
        QStringList expected;
    };
    // Names are compared without regard to case or Unicode composition, but the output keeps the
    // spelling of its own input: the decomposed name below stays decomposed and only gains its
    // counter.
    const Case cases[] = {
        {{"Loop_A-Minor_120BPM.wav", "Loop_A-Minor_120BPM.wav", "Loop_A-Minor_120BPM.wav"},
         {"Loop_A-Minor_120BPM.wav", "Loop_A-Minor_120BPM_2.wav", "Loop_A-Minor_120BPM_3.wav"}},
        // A name that already looks counted takes its place; the counter goes past it.
        {{"A.wav", "A_2.wav", "A.wav"}, {"A.wav", "A_2.wav", "A_3.wav"}},
        // The counter starts at 2 for each item.
        {{"A.wav", "A.wav", "B.wav", "B.wav"}, {"A.wav", "A_2.wav", "B.wav", "B_2.wav"}},
        // Case-insensitive disks hold one file for names that differ only in case: the first
        // keeps its spelling, and a counter already taken in another case is skipped.
        {{"A.wav", "A.wav", "a.wav"}, {"A.wav", "A_2.wav", "a_3.wav"}},
        {{"Loop_A-Minor_120BPM.wav", "loop_A-Minor_120BPM.wav", "LOOP_A-Minor_120BPM.wav"},
         {"Loop_A-Minor_120BPM.wav", "loop_A-Minor_120BPM_2.wav", "LOOP_A-Minor_120BPM_3.wav"}},
        // Composed and decomposed forms of one name.
        {{QString::fromUtf8("Caf\xC3\xA9.wav"), QString::fromUtf8("CAFE\xCC\x81.wav")},
         {QString::fromUtf8("Caf\xC3\xA9.wav"), QString::fromUtf8("CAFE\xCC\x81_2.wav")}},
        // Different names stay as they are.
        {{"a.wav", "b.wav", QString::fromUtf8("\xC3\xA4.wav")}, {"a.wav", "b.wav", QString::fromUtf8("\xC3\xA4.wav")}},
    };
    for (const Case& c : cases) EXPECT_EQ(uniqueEntryNames(c.names), c.expected);
}

TEST(EntryNames, CountedNamesStillFitADiskAndKeepKeyAndTempo) {
    const QString ae = QString::fromUtf8("\xC3\xA4");
    // 236 bytes of base and 19 of suffix: exactly 255, no room for "_2".
    const QString full = ae.repeated(118) + "_C-Major_120BPM.wav";
    ASSERT_EQ(full.toUtf8().size(), 255);
    // The upper-case copy differs in spelling but not in identity, so it must be counted as the
    // third of the same name.
    const QStringList unique = uniqueEntryNames({full, full, full.toUpper()});
    ASSERT_EQ(unique.size(), 3);
    EXPECT_EQ(unique[0], full);
    // The counter needs two bytes and dropping one ä frees exactly two: 234 + 15 + 2 + 4 = 255.
    // The cut is made in the base, which leaves key, tempo and extension whole.
    EXPECT_EQ(unique[1], ae.repeated(117) + "_C-Major_120BPM_2.wav");
    QSet<QString> identities;
    for (const QString& name : unique) {
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
        // UTF-8 cannot carry half a surrogate pair, so a name that comes back unchanged is
        // well-formed text.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
        identities.insert(fileNameIdentity(name));
    }
    // The set drops duplicates, so three members mean that no two names share an identity.
    EXPECT_EQ(identities.size(), 3);
}

}  // namespace
}  // namespace korvani
