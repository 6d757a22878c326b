// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// One full drawing of the waveform, as every display frame of playback draws it, of a
// 20-minute 96 kHz track into a 1440 × 180 image, at zoom 0 and at zoom 100. The baseline
// reads the very samples the columns read and draws as many plain lines into the same image.
// Prints the ratios and whether one drawing fits a 60 Hz frame (16.7 ms).
#include "recording_reporter.h"
#include "session/track.h"
#include "ui/fonts/fonts.h"
#include "ui/model/waveform.h"
#include "ui/window/waveform_view.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace korvani;

constexpr int kWidth = 1440;
constexpr int kHeight = 180;
constexpr int kRate = 96000;
constexpr std::int64_t kFrames = std::int64_t{20} * 60 * kRate;

// Noise under a slow swell, so columns differ in height; two channels, as most tracks have.
const Track& track() {
    static const std::unique_ptr<Track> instance = [] {
        auto audio = std::make_shared<DecodedAudio>();
        audio->sampleRate = kRate;
        audio->channels.assign(2, std::vector<float>(static_cast<std::size_t>(kFrames)));
        std::minstd_rand random(7);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (auto& channel : audio->channels)
            for (std::size_t i = 0; i < channel.size(); ++i)
                channel[i] = noise(random) * (0.3f + 0.2f * std::sin(static_cast<float>(i) * 1e-6f));
        auto t = std::make_unique<Track>();
        t->buffer = std::move(audio);
        t->status = TrackStatus::Ready;
        t->start = 30 * kRate;
        t->bpm = 124;
        return t;
    }();
    return *instance;
}

Track atZoom(double zoom) {
    Track t = track();
    t.waveZoom = zoom;
    return t;
}

QImage target() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
}

void paint(benchmark::State& state, double zoom, bool metronome) {
    const Track t = atZoom(zoom);
    const WaveformScene scene{&t, 1, metronome, t.start + 5 * kRate};
    QImage image = target();
    std::vector<waveform::Column> columns;
    for (auto _ : state) {
        paintWaveform(image, scene, columns);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The same reads as the columns (same buckets, same step), one plain line per column.
void plainLines(benchmark::State& state, double zoom) {
    const Track t = atZoom(zoom);
    const waveform::Range r = waveform::range(t);
    const std::vector<float>& samples = t.buffer->channels.front();
    const std::int64_t span = r.span();
    const std::int64_t bucket = std::max<std::int64_t>(1, span / kWidth);
    const std::int64_t step = std::max<std::int64_t>(1, bucket / waveform::kColumnReads);
    QImage image = target();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QColor(0xb9, 0xdd, 0x88));
        for (int x = 0; x < kWidth; ++x) {
            const std::int64_t begin = r.a + x * span / kWidth;
            const std::int64_t end = std::min(r.b, begin + bucket);
            float lo = 0;
            float hi = 0;
            for (std::int64_t i = begin; i < end; i += step) {
                lo = std::min(lo, samples[static_cast<std::size_t>(i)]);
                hi = std::max(hi, samples[static_cast<std::size_t>(i)]);
            }
            painter.drawLine(QPointF(x + 0.5, 90 - hi * 77), QPointF(x + 0.5, 90 - lo * 77));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void paintZoom0(benchmark::State& state) { paint(state, 0, false); }
void paintZoom100(benchmark::State& state) { paint(state, 100, false); }
void paintZoom0Grid(benchmark::State& state) { paint(state, 0, true); }
void paintZoom100Grid(benchmark::State& state) { paint(state, 100, true); }
void linesZoom0(benchmark::State& state) { plainLines(state, 0); }
void linesZoom100(benchmark::State& state) { plainLines(state, 100); }

BENCHMARK(linesZoom0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(paintZoom0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(paintZoom0Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(linesZoom100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(paintZoom100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(paintZoom100Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void printFrameBudget(const korvani::bench::RecordingReporter& reporter, const char* name) {
    const auto times = reporter.find(name);
    if (!times) return;
    std::printf("%-18s one drawing %6.3f ms: %s a 60 Hz frame (16.7 ms)\n", name, times->real,
                times->real < 16.7 ? "fits" : "DOES NOT FIT");
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs a GUI application (the flag's text); no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    korvani::fonts::loadFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    track();  // generated before timing
    korvani::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    korvani::bench::printRatio(reporter, "paintZoom0", "linesZoom0", 3);
    korvani::bench::printRatio(reporter, "paintZoom100", "linesZoom100", 3);
    korvani::bench::printRatio(reporter, "paintZoom0Grid", "linesZoom0", 3);
    korvani::bench::printRatio(reporter, "paintZoom100Grid", "linesZoom100", 3);
    for (const char* name : {"paintZoom0", "paintZoom100", "paintZoom0Grid", "paintZoom100Grid"})
        printFrameBudget(reporter, name);
    return 0;
}
