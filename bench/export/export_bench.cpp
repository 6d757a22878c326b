// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Speed and memory of a session export: twelve 4-minute stereo 44.1 kHz tracks packed into
// the stored archive, measured against writing the same number of bytes with a plain
// memcpy and zlib's crc32 in the same run. The peak memory of the export on top of the
// session is measured in a child process of its own and compared with the archive size.
#include "core/base/large_pages.h"
#include "jobs/export/export_body.h"
#include "process_stats.h"
#include "recording_reporter.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <QByteArray>


#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using korvani::DecodedAudio;
using korvani::ExportItem;
using korvani::ExportRequest;

constexpr int kTracks = 12;
constexpr std::int64_t kFrames = 4 * 60 * 44100;

std::shared_ptr<const DecodedAudio> track(unsigned seed) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 44100;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.9f, 0.9f);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> samples(static_cast<std::size_t>(kFrames));
        for (float& s : samples) s = value(random);
        audio->channels.push_back(std::move(samples));
    }
    return audio;
}

ExportRequest sessionRequest(double headroom) {
    ExportRequest request;
    request.zip = true;
    request.headroomDb = headroom;
    for (int i = 0; i < kTracks; ++i)
        request.items.push_back(ExportItem{QStringLiteral("Track_A-Minor_120BPM.wav"),
                                           QStringLiteral("Track %1.mp3").arg(i), 120.0, QStringLiteral("A Minor"),
                                           44100, 0, track(static_cast<unsigned>(i + 1))});
    return request;
}

const ExportRequest& session() {
    static const ExportRequest request = sessionRequest(0);
    return request;
}

qsizetype archiveBytes() {
    static const qsizetype size = korvani::runExport(session(), QDateTime::currentDateTime()).value().size();
    return size;
}

void sessionExport(benchmark::State& state) {
    ExportRequest request = session();
    request.headroomDb = static_cast<double>(state.range(0));
    for (auto _ : state) {
        auto archive = korvani::runExport(request, QDateTime::currentDateTime());
        if (!archive) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(archive.value().data());
    }
    state.SetBytesProcessed(state.iterations() * archiveBytes());
}


// The archive's bytes copied into a fresh buffer (the export allocates its archive too, with
// the same page advice) and checksummed.
void memcpyCrc(benchmark::State& state) {
    const QByteArray source(archiveBytes(), '\x5a');
    for (auto _ : state) {
        QByteArray copy(source.size(), Qt::Uninitialized);
        korvani::preferLargePages(copy.data(), static_cast<std::size_t>(copy.size()));
        std::memcpy(copy.data(), source.constData(), static_cast<std::size_t>(source.size()));
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(copy.constData()), static_cast<uInt>(copy.size()));
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * archiveBytes());
}

BENCHMARK(sessionExport)->Arg(0)->Arg(-6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(memcpyCrc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// In a child process, so nothing the benchmarks allocated counts: the session's audio is
// made, the peak resident size is reset, one export runs, and the rise of the peak over the
// resident size before it is compared with the archive size.
void measureMemory() {
    using korvani::bench::statusKb;
    const auto figures = korvani::bench::measureInChild([] {
        const ExportRequest request = sessionRequest(0);
        const std::int64_t before = statusKb("VmRSS:");
        korvani::bench::resetPeakMemory();  // peak := current
        const std::int64_t resetPeak = statusKb("VmHWM:");
        qsizetype size = 0;
        {
            const auto archive = korvani::runExport(request, QDateTime::currentDateTime());
            size = archive.value().size();
        }
        const std::int64_t peak = statusKb("VmHWM:");
        return std::vector<double>{static_cast<double>(before), static_cast<double>(resetPeak),
                                   static_cast<double>(peak), static_cast<double>(size)};
    });
    if (!figures || figures->size() != 4) return;
    const double before = (*figures)[0], resetPeak = (*figures)[1], peak = (*figures)[2], size = (*figures)[3];
    if (resetPeak > before + 1024) std::printf("note: the peak could not be reset; the figure is an upper bound\n");
    const double overhead = (peak - before) * 1024.0;
    const double ratio = overhead / size;
    std::printf("memory: session %.0f MiB, archive %.0f MiB, export peak on top of the session %.0f MiB\n",
                before / 1024, size / (1 << 20), overhead / (1 << 20));
    std::printf("ratio %-26s = %5.3f  (target <= 1.10: %s)\n", "export peak / archive size", ratio,
                ratio <= 1.10 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    measureMemory();
    korvani::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const auto& [name, times] : reporter.runs())
        if (name.rfind("sessionExport", 0) == 0)
            korvani::bench::printRatio(reporter, name, "memcpyCrc/iterations:3/real_time", 2, {.what = 40, .baseline = 0});
    return 0;
}
