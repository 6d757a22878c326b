// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Decoding speed against the ffmpeg command-line tool on the same file in the same run, and
// the peak memory of importing a 20-minute file. Run with --benchmark_min_time=… as needed;
// the figures that matter are the ratio counters.

#include "media/audio_decoder.h"
#include "process_stats.h"
#include "session/import_steps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

using namespace korvani;

// In a fresh process, its peak started afresh at the current resident size: how far the
// peak rose in bytes while `import` ran, or nothing when it did not end as it should.
std::optional<double> peakRiseInChild(const std::function<bool()>& import) {
    const auto rise = bench::measureInChild([&import] {
        bench::resetPeakMemory();
        const std::int64_t before = bench::statusKb("VmRSS:");
        const bool asExpected = import();
        const std::int64_t peak = bench::statusKb("VmHWM:");
        return asExpected ? std::vector<double>{static_cast<double>(peak - before) * 1024.0} : std::vector<double>{};
    });
    if (!rise || rise->size() != 1) return std::nullopt;
    return rise->front();
}

QString benchDir() {
    const QString dir = QStringLiteral(KORVANI_BENCH_TMP);
    QDir().mkpath(dir);
    return dir;
}

bool run(const QStringList& args, bool discardOutput = false) {
    QProcess process;
    if (discardOutput) process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"), args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Pink noise under a few tones: compresses about as badly as music does.
QString fixture(const QString& name, int seconds, int rate, const QStringList& codec) {
    const QString path = benchDir() + QLatin1Char('/') + name;
    if (QFile::exists(path)) return path;
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("anoisesrc=color=pink:amplitude=0.3:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                     "-f", "lavfi", "-i", QStringLiteral("sine=frequency=220:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                     "-filter_complex", "[0][1]amix=inputs=2,aformat=channel_layouts=stereo", "-ar", QString::number(rate)};
    args += codec;
    args += path;
    return run(args) ? path : QString();
}

void decodeAgainstFfmpeg(benchmark::State& state, const QString& path, int rate) {
    if (path.isEmpty()) {
        state.SkipWithError("fixture could not be made");
        return;
    }
    const SourceFile file = SourceFile::fromPath(path);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // What the import does: read the whole file, then decode it from memory.
        QFile source(path);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        auto audio = decodeAudio(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
                                 file.name, DecodeRequest{rate, -1, nullptr});
        benchmark::DoNotOptimize(audio);
        const double oursSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!audio) {
            state.SkipWithError("decode failed");
            return;
        }
        timer.restart();
        run({"-v", "error", "-i", path, "-f", "f32le", "-"}, true);
        const double theirsSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(oursSeconds);
        ours += oursSeconds;
        theirs += theirsSeconds;
    }
    state.counters["ffmpeg_cli_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio_vs_ffmpeg_cli"] = ours / theirs;
}

void BM_DecodeMp3FourMinutes(benchmark::State& state) {
    decodeAgainstFfmpeg(state, fixture("bench-4min.mp3", 240, 44100, {"-c:a", "libmp3lame", "-b:a", "192k"}), 44100);
}
void BM_DecodeFlacFourMinutes(benchmark::State& state) {
    decodeAgainstFfmpeg(state, fixture("bench-4min.flac", 240, 44100, {"-c:a", "flac"}), 44100);
}
BENCHMARK(BM_DecodeMp3FourMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeFlacFourMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Imports a 20-minute 48 kHz stereo FLAC in a fresh child process and compares the rise of
// its peak resident memory with the decoded audio plus the file's bytes held while decoding.
void BM_ImportPeakMemoryTwentyMinutes(benchmark::State& state) {
    const QString path = fixture("bench-20min-48k.flac", 1200, 48000, {"-c:a", "flac"});
    if (path.isEmpty()) {
        state.SkipWithError("fixture could not be made");
        return;
    }
    const double fileBytes = static_cast<double>(QFileInfo(path).size());
    const double decodedBytes = 1200.0 * 48000 * 2 * 4;
    double peakRise = 0;
    for (auto _ : state) {
        const auto rise = peakRiseInChild([&path] {
            // Past the session's memory: what is measured is the decoder, not the limit.
            return importFile(SourceFile::fromPath(path), std::numeric_limits<std::uint64_t>::max()).ok();
        });
        if (!rise) {
            state.SkipWithError("import failed");
            return;
        }
        peakRise = *rise;
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["decoded_MB"] = decodedBytes / 1e6;
    state.counters["peak_rise_MB"] = peakRise / 1e6;
    // Target: at most decoded + file + 10 % of that.
    state.counters["peak_over_decoded_plus_file"] = peakRise / (decodedBytes + fileBytes);
}
BENCHMARK(BM_ImportPeakMemoryTwentyMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// A decompression bomb: 20 minutes of stereo silence at 96 kHz, 231 KB of FLAC that decodes
// to 879 MiB, with STREAMINFO's total set to "unknown", so nothing refuses it before the
// audio reaches the session's 400 MiB. The import is refused; its peak memory rise is
// compared with what the limit itself allows plus the file's bytes held while decoding.
void BM_ImportPeakMemoryRefusingABomb(benchmark::State& state) {
    const QString declared = benchDir() + QStringLiteral("/bench-bomb-declared.flac");
    if (!QFile::exists(declared) &&
        !run({"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=96000:cl=stereo", "-t", "1200", "-c:a", "flac", declared})) {
        state.SkipWithError("fixture could not be made");
        return;
    }
    const QString path = benchDir() + QStringLiteral("/bench-bomb.flac");
    {
        QFile in(declared);
        in.open(QIODevice::ReadOnly);
        QByteArray bytes = in.readAll();
        bytes[8 + 13] = static_cast<char>(bytes[8 + 13] & 0xF0);  // STREAMINFO total samples: unknown
        for (int i = 14; i < 18; ++i) bytes[8 + i] = 0;
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    const double fileBytes = static_cast<double>(QFileInfo(path).size());
    const double limitBytes = static_cast<double>(kSessionAudioBytes);
    double peakRise = 0;
    for (auto _ : state) {
        const auto rise = peakRiseInChild([&path] {
            const auto imported = importFile(SourceFile::fromPath(path));
            // Refused, with the session's message: anything else is a failed run.
            return !imported && imported.message().startsWith(QStringLiteral("Session-Speicher voll"));
        });
        if (!rise) {
            state.SkipWithError("the bomb was not refused as session memory");
            return;
        }
        peakRise = *rise;
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["limit_MB"] = limitBytes / 1e6;
    state.counters["peak_rise_MB"] = peakRise / 1e6;
    const double ratio = peakRise / (limitBytes + fileBytes);
    state.counters["peak_over_limit_plus_file"] = ratio;
    state.SetLabel(ratio <= 1.2 ? "target at most 1.2x: met" : "target at most 1.2x: MISSED");
}
BENCHMARK(BM_ImportPeakMemoryRefusingABomb)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
