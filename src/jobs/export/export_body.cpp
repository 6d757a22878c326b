// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "jobs/export/export_body.h"
#include "jobs/export/export_texts.h"

#include "core/audio/wav_encoder.h"
#include "core/audio/wav_export_metadata.h"
#include "jobs/export/entry_names.h"
#include "jobs/export/stored_zip.h"

namespace korvani {
namespace {

// Turns an export request into the bytes of one WAV or of a stored archive. Both paths share a
// planning step that pairs an item's channels with its metadata and yields a writer that knows its
// size before producing any bytes. The archive path plans all items first, sums the exact size,
// and then lets the writers fill the archive's buffer directly. An item without audio is planned
// with no channels and zero frames, and an empty source name falls back to the export name.
Result<WavWriter> wavOf(const ExportItem& item, const QString& profile, double headroom) {
    const std::vector<ChannelView> channels = item.audio ? item.audio->views() : std::vector<ChannelView>{};
    const double totalFrames = channels.empty() ? 0.0 : static_cast<double>(channels.front().size());
    const QString name = item.sourceName.isEmpty() ? item.name : item.sourceName;
    const std::optional<WavExportMetadata> metadata =
        wavExportMetadata(profile, item.bpm, item.key, totalFrames, static_cast<double>(item.start), item.rate, name);
    return WavWriter::prepare(channels, item.rate, static_cast<double>(item.start), headroom, metadata);
}

}  // namespace

// The comparison is exact, so -6.5 or NaN also gives 0.
double exportHeadroom(double requested) { return requested == -6.0 || requested == -8.0 ? requested : 0.0; }

ExportReply runExport(const ExportRequest& request, const QDateTime& archiveTime) {
    const double headroom = exportHeadroom(request.headroomDb);
    const QString profile = request.profile.isEmpty() ? QStringLiteral("universal") : request.profile;
    // Must precede the single-WAV path, which calls front() on the items.
    if (request.items.empty()) return Error{texts::noExportableTrack()};

    if (!request.zip) {
        const Result<WavWriter> wav = wavOf(request.items.front(), profile, headroom);
        if (!wav) return wav.error();
        return wav->file();
    }

    QStringList names;
    for (const ExportItem& item : request.items) names << item.name;
    // Names are made unique before sizing, since a counter suffix lengthens the name and with it
    // the entry's overhead.
    names = uniqueEntryNames(names);

    // Every file is planned first, so the archive is sized exactly once.
    std::vector<WavWriter> wavs;
    qsizetype archiveBytes = StoredZipWriter::kEndRecordBytes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        Result<WavWriter> wav = wavOf(request.items[static_cast<std::size_t>(i)], profile, headroom);
        if (!wav) return wav.error();
        // The name is stored twice, in the local and the central header: a 1000-byte WAV named
        // with 10 bytes adds 1000 + 76 + 20 = 1096.
        archiveBytes += static_cast<qsizetype>(wav->size()) + StoredZipWriter::overheadBytes(names[i].toUtf8().size());
        wavs.push_back(std::move(*wav));
    }
    StoredZipWriter archive(archiveTime, archiveBytes);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each file is written straight into the archive, a slice at a time.
        const WavWriter& writer = wavs[static_cast<std::size_t>(i)];
        const Status added = archive.add(names[i], writer.size(),
                                         [&writer](std::uint64_t offset, char* out, std::size_t length) {
                                             writer.write(offset, out, length);
                                         });
        if (!added) return added.error();
    }
    return archive.finish();
}

}  // namespace korvani
