// Peak memory of the whole analysis stage on a 20-minute mono 96 kHz track, on top of the
// decoded audio itself: the process's high-water mark (VmHWM) is reset once the track is
// in memory, and read again after the stage has answered.
//   pipeline_memory [minutes]
#include "media/analysis_resampler.h"
#include "stage_runner.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

using namespace korvani;

// kB of a field of /proc/self/status, or -1.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').front().toLong();
    }
    return -1;
}

bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    bench::ensureApplication();
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = 96000;
    const auto frames = static_cast<std::size_t>(minutes * 60 * audio->sampleRate);
    audio->channels.assign(1, std::vector<float>(frames));
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / audio->sampleRate;
        const double beat = std::fmod(t, 0.5);
        seed = seed * 1664525u + 1013904223u;
        audio->channels[0][i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                   0.1 * std::sin(2 * std::numbers::pi * 277.18 * t) +
                                                   0.4 * std::sin(2 * std::numbers::pi * 55 * beat) * std::exp(-25 * beat) +
                                                   0.01 * (seed / 4294967296.0 - 0.5));
    }
    const double decodedMb = static_cast<double>(audio->memoryCost()) / (1024.0 * 1024.0);
    if (!resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
        return 1;
    }
    const long before = statusKb("VmHWM:");
    const SharedAudio shared = audio;
    audio.reset();
    // The preparation alone: a mono track is resampled straight from its channel.
    const double preparedMb = [&] {
        auto mono = resampleForAnalysis(ChannelView(shared->channels.front()), shared->sampleRate);
        return mono ? static_cast<double>(statusKb("VmHWM:") - before) / 1024.0 : -1.0;
    }();
    resetPeak();
    const long beforeStage = statusKb("VmHWM:");
    AnalysisOutcome outcome = bench::runStage(shared, 1);
    const long after = statusKb("VmHWM:") - beforeStage + before;
    if (const auto* failure = std::get_if<AnalysisFailure>(&outcome)) {
        std::fprintf(stderr, "the stage failed: %s\n", qPrintable(failure->message));
        return 1;
    }
    const double extraMb = static_cast<double>(after - before) / 1024.0;
    std::printf("decoded audio %.1f MiB (%.0f min mono 96 kHz); peak before the stage %.1f MiB, during it %.1f MiB\n",
                decodedMb, minutes, before / 1024.0, after / 1024.0);
    std::printf("resampling alone: %.1f MiB = %.2fx\n", preparedMb, preparedMb / decodedMb);
    std::printf("stage peak on top of the decoded audio: %.1f MiB = %.2fx the decoded audio (target 1.5x)\n", extraMb,
                extraMb / decodedMb);
    return 0;
}
