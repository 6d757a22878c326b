// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// Cost of the key cross-check against decoding the same track: a 4-minute stereo 44.1 kHz
// FLAC file (chords over a little noise, encoded by the ffmpeg CLI at start) is decoded
// with the media decoder; the cross-check interleaves it into five-second chunks as its
// driver does and runs the detector over them, on one thread. Prints the ratio at the end.
#include "dsp/keycheck/progressive_key_detector.h"
#include "media/audio_decoder.h"
#include "recording_reporter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Times decoding and key detection on one shared track and compares the two. music synthesizes
// interleaved stereo, and Track keeps it both as FLAC bytes, which decodeFlac reads, and as
// separate planes, which crossCheck reads, so neither benchmark needs the other's result. The
// track is built on the first call of track(), which both benchmarks make before their timed
// loops. main computes the ratios from the recorded times once both have run.
constexpr int kRate = 44100;
constexpr std::size_t kFrames = 4 * 60 * kRate;

// I–vi–IV–V in G, two seconds per chord, with harmonics, over noise 40 dB down.
std::vector<float> music() {
    const int roots[4][3] = {{7, 11, 14}, {4, 7, 11}, {0, 4, 7}, {2, 6, 9}};
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.005f);
    std::vector<float> interleaved(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Integer division holds each chord for 88200 frames: frame 100000 gives 1, the second
        // chord. The four chords repeat every 8 seconds.
        const auto& chord = roots[(i / (2 * kRate)) % 4];
        double left = 0;
        double right = 0;
        for (int v = 0; v < 3; ++v) {
            // Equal temperament around 440 Hz: entry 14 gives exponent 0 and 440 Hz, entry 2 gives
            // exponent -1 and 220 Hz.
            const double f = 440.0 * std::exp2((chord[v] + 55 - 69) / 12.0);
            for (int h = 1; h <= 3; ++h) {
                const double s = std::sin(2 * std::numbers::pi * f * h * t) / h;
                // The first note of a chord leans left and the other two lean right, so the
                // channels carry different signals.
                left += s * (v == 0 ? 0.8 : 0.4);
                right += s * (v == 0 ? 0.4 : 0.8);
            }
        }
        // The tones peak below 0.12 * 2.0 * 1.84, about 0.44, which leaves room for the noise
        // without clipping when FLAC stores integer samples. Each channel draws its own noise.
        interleaved[2 * i] = static_cast<float>(0.12 * left) + noise(random);
        interleaved[2 * i + 1] = static_cast<float>(0.12 * right) + noise(random);
    }
    return interleaved;
}

struct Track {
    QByteArray flac;
    std::vector<std::vector<float>> planes;
    bool ok = false;

    // Each early return leaves ok false, which the benchmarks check before using the data. The
    // temporary directory is deleted when the constructor returns, so the encoded file has to be
    // read into memory here.
    Track() {
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("track.f32"));
        const QString encoded = dir.filePath(QStringLiteral("track.flac"));
        const std::vector<float> samples = music();
        QFile out(raw);
        if (!out.open(QIODevice::WriteOnly)) return;
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * sizeof(float)));
        // Closing flushes the samples to disk before ffmpeg opens the file.
        out.close();
        // The raw file has no header, so format, rate and channel count must be spelled out and
        // must match what music produced.
        const std::string command = "ffmpeg -v error -nostdin -y -f f32le -ar 44100 -ac 2 -i '" + raw.toStdString() +
                                    "' -c:a flac '" + encoded.toStdString() + "'";
        if (std::system(command.c_str()) != 0) return;
        QFile in(encoded);
        if (!in.open(QIODevice::ReadOnly)) return;
        flac = in.readAll();
        planes.assign(2, std::vector<float>(kFrames));
        for (std::size_t i = 0; i < kFrames; ++i) {
            planes[0][i] = samples[2 * i];
            planes[1][i] = samples[2 * i + 1];
        }
        ok = true;
    }
};

const Track& track() {
    static const Track instance;
    return instance;
}

void decodeFlac(benchmark::State& state) {
    const Track& t = track();
    if (!t.ok) return state.SkipWithError("could not encode the FLAC track (ffmpeg missing?)");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(t.flac.constData());
    for (auto _ : state) {
        auto audio = korvani::decodeAudio({bytes, static_cast<std::size_t>(t.flac.size())}, QStringLiteral("track.flac"),
                                          korvani::DecodeRequest{kRate});
        // A decode that stopped early would make the baseline too fast, so the frame count must
        // match exactly.
        if (!audio.ok() || audio.value().frames() != static_cast<std::int64_t>(kFrames))
            return state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(audio.value().channels.data());
    }
}

void crossCheck(benchmark::State& state) {
    const Track& t = track();
    if (!t.ok) return state.SkipWithError("could not encode the FLAC track (ffmpeg missing?)");
    const std::size_t chunkFrames = 5 * kRate;
    for (auto _ : state) {
        // Built inside the timed loop, so no state carries over between iterations and its setup
        // counts towards the cost.
        korvani::dsp::keycheck::ProgressiveKeyDetector detector(kRate, 2);
        for (std::size_t offset = 0; offset < kFrames; offset += chunkFrames) {
            // The 10584000 frames split into exactly 48 chunks of 220500; min matters only if the
            // track length or chunk size changes and leaves a shorter last chunk.
            const std::size_t count = std::min(chunkFrames, kFrames - offset);
            std::vector<float> chunk(count * 2);  // a fresh array per chunk, as the driver makes
            for (std::size_t i = 0; i < count; ++i) {
                chunk[2 * i] = t.planes[0][offset + i];
                chunk[2 * i + 1] = t.planes[1][offset + i];
            }
            detector.feed(chunk);
        }
        const int key = detector.finish();
        // Finding no key on this tonal signal counts as a failure, so such a run yields no time to
        // compare.
        if (key == korvani::dsp::keycheck::kSilence) return state.SkipWithError("no key found");
        benchmark::DoNotOptimize(key);
    }
}

BENCHMARK(decodeFlac)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(crossCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    korvani::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto check = reporter.find("crossCheck");
    const auto decode = reporter.find("decodeFlac");
    // A failed benchmark, or one left out by a command-line filter, leaves no recorded time, so
    // the program exits with 1 and prints no ratio.
    if (!check || !decode) return 1;
    const double ratio = check->real / decode->real;
    const double cpuRatio = check->cpu / decode->cpu;
    // Both ratios have to be under 2: 1.50 real with 2.10 CPU prints MISSED. The exit code is 0
    // either way.
    std::printf("\nratio crossCheck / decodeFlac = %.2f real, %.2f CPU  (target < 2: %s)\n", ratio, cpuRatio,
                ratio < 2 && cpuRatio < 2 ? "met" : "MISSED");
    return 0;
}
