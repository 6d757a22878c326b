// Speed and memory of a session export: twelve 4-minute stereo 44.1 kHz tracks packed into
// the stored archive, measured against writing the same number of bytes with a plain
// memcpy and zlib's crc32 in the same run. The peak memory of the export on top of the
// session is measured in a child process of its own and compared with the archive size.
#include "jobs/export/export_body.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// The archive's bytes copied into a fresh buffer (the export allocates its archive too) and
// checksummed.
void memcpyCrc(benchmark::State& state) {
    const QByteArray source(archiveBytes(), '\x5a');
    for (auto _ : state) {
        QByteArray copy(source.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), source.constData(), static_cast<std::size_t>(source.size()));
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(copy.constData()), static_cast<uInt>(copy.size()));
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * archiveBytes());
}

BENCHMARK(sessionExport)->Arg(0)->Arg(-6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(memcpyCrc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::int64_t statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

// In a child process, so nothing the benchmarks allocated counts: the session's audio is
// made, the peak resident size is reset, one export runs, and the rise of the peak over the
// resident size before it is compared with the archive size.
void measureMemory() {
    int ends[2];
    if (pipe(ends) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const ExportRequest request = sessionRequest(0);
        const std::int64_t before = statusKb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";  // peak := current
        const std::int64_t resetPeak = statusKb("VmHWM:");
        qsizetype size = 0;
        {
            const auto archive = korvani::runExport(request, QDateTime::currentDateTime());
            size = archive.value().size();
        }
        const std::int64_t peak = statusKb("VmHWM:");
        char line[256];
        const int n = std::snprintf(line, sizeof line, "%lld %lld %lld %lld", static_cast<long long>(before),
                                    static_cast<long long>(resetPeak), static_cast<long long>(peak),
                                    static_cast<long long>(size));
        (void)!write(ends[1], line, static_cast<std::size_t>(n));
        _exit(0);
    }
    close(ends[1]);
    char line[256] = {};
    (void)!read(ends[0], line, sizeof line - 1);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    long long before = 0, resetPeak = 0, peak = 0, size = 0;
    if (std::sscanf(line, "%lld %lld %lld %lld", &before, &resetPeak, &peak, &size) != 4) return;
    if (resetPeak > before + 1024) std::printf("note: the peak could not be reset; the figure is an upper bound\n");
    const double overhead = static_cast<double>(peak - before) * 1024.0;
    const double ratio = overhead / static_cast<double>(size);
    std::printf("memory: session %.0f MiB, archive %.0f MiB, export peak on top of the session %.0f MiB\n",
                static_cast<double>(before) / 1024, static_cast<double>(size) / (1 << 20), overhead / (1 << 20));
    std::printf("ratio %-26s = %5.3f  (target <= 1.10: %s)\n", "export peak / archive size", ratio,
                ratio <= 1.10 ? "met" : "MISSED");
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

void printRatio(const RecordingReporter& reporter, const std::string& what, const std::string& baseline) {
    const auto a = reporter.seconds.find(what);
    const auto b = reporter.seconds.find(baseline);
    if (a == reporter.seconds.end() || b == reporter.seconds.end()) return;
    const double ratio = a->second / b->second;
    std::printf("ratio %-40s / %s = %5.2f  (target <= 2: %s)\n", what.c_str(), baseline.c_str(), ratio,
                ratio <= 2 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    measureMemory();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const auto& [name, seconds] : reporter.seconds)
        if (name.rfind("sessionExport", 0) == 0) printRatio(reporter, name, "memcpyCrc/iterations:3/real_time");
    return 0;
}
