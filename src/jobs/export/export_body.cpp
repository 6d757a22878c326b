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

// Room for the RIFF header and the metadata chunks of one WAV, to size the archive once.
constexpr qsizetype kWavHeaderAllowance = 1024;


Result<WavWriter> wavOf(const ExportItem& item, const QString& profile, double headroom) {
    const std::vector<ChannelView> channels = item.audio ? item.audio->views() : std::vector<ChannelView>{};
    const double totalFrames = channels.empty() ? 0.0 : static_cast<double>(channels.front().size());
    const QString name = item.sourceName.isEmpty() ? item.name : item.sourceName;
    const std::optional<WavExportMetadata> metadata =
        wavExportMetadata(profile, item.bpm, item.key, totalFrames, static_cast<double>(item.start), item.rate, name);
    return WavWriter::prepare(channels, item.rate, static_cast<double>(item.start), headroom, metadata);
}

qsizetype expectedArchiveBytes(const std::vector<ExportItem>& items, const QStringList& names) {
    qsizetype total = StoredZipWriter::kEndRecordBytes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ExportItem& item = items[i];
        if (item.audio) {
            const std::int64_t frames = std::max<std::int64_t>(item.audio->frames() - item.start, 0);
            total += static_cast<qsizetype>(frames * item.audio->channelCount() * 3);
        }
        total += kWavHeaderAllowance +
                 StoredZipWriter::overheadBytes(names[static_cast<qsizetype>(i)].toUtf8().size());
    }
    return total;
}

}  // namespace

double exportHeadroom(double requested) { return requested == -6.0 || requested == -8.0 ? requested : 0.0; }

ExportReply runExport(const ExportRequest& request, const QDateTime& archiveTime) {
    const double headroom = exportHeadroom(request.headroomDb);
    const QString profile = request.profile.isEmpty() ? QStringLiteral("universal") : request.profile;
    if (request.items.empty()) return Error{texts::noExportableTrack()};

    if (!request.zip) {
        const Result<WavWriter> wav = wavOf(request.items.front(), profile, headroom);
        if (!wav) return wav.error();
        return wav->file();
    }

    QStringList names;
    for (const ExportItem& item : request.items) names << item.name;
    names = uniqueEntryNames(names);

    StoredZipWriter archive(archiveTime, expectedArchiveBytes(request.items, names));
    for (std::size_t i = 0; i < request.items.size(); ++i) {
        // Each file is written straight into the archive, a slice at a time.
        const Result<WavWriter> wav = wavOf(request.items[i], profile, headroom);
        if (!wav) return wav.error();
        const WavWriter& writer = *wav;
        const Status added = archive.add(names[static_cast<qsizetype>(i)], writer.size(),
                                         [&writer](std::uint64_t offset, char* out, std::size_t length) {
                                             writer.write(offset, out, length);
                                         });
        if (!added) return added.error();
    }
    return archive.finish();
}

}  // namespace korvani
