#include "dsp/rhythm/analyze_tempo.h"

#include "core/tonal/tempo_sections.h"
#include "dsp/rhythm/percival_bpm_estimator.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

namespace korvani::dsp {
namespace {

constexpr double kRate = 44100;
constexpr int kMinTempo = 40;
constexpr int kMaxTempo = 240;

// Runs one estimator; anything it throws (allocation failure, a rejected input) becomes its
// failure message instead of leaving the stage or the worker thread.
template <typename T, typename F>
Result<T> guarded(F&& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        return Result<T>::failure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Result<T>::failure(QStringLiteral("unknown error"));
    }
}

struct SectionOutcome {
    std::optional<BeatTrackerSection> beatTracker;
    std::optional<SecondMethodSection> secondMethod;
    QStringList errors;  // in the order they occurred
};

SectionOutcome analyseSection(std::span<const float> signal, const SampleRange& range, const TempoEstimators& estimators) {
    SectionOutcome out;
    const auto samples = signal.subspan(static_cast<size_t>(range.start), static_cast<size_t>(range.length()));
    const double start = static_cast<double>(range.start) / kRate;
    const double end = static_cast<double>(range.end) / kRate;

    auto rhythm = guarded<Rhythm>([&] { return estimators.beatTracker(samples); });
    if (rhythm) {
        BeatTrackerSection section{.bpm = rhythm->bpm, .confidence = rhythm->confidence, .start = start, .end = end, .ticks = {}};
        section.ticks.reserve(rhythm->ticks.size());
        for (float t : rhythm->ticks) section.ticks.push_back(start + static_cast<double>(t));
        out.beatTracker = std::move(section);
    } else {
        out.errors.push_back(rhythm.message());
    }

    auto second = guarded<double>([&] { return estimators.secondMethod(samples); });
    if (!second) out.errors.push_back(second.message());
    else if (isValidTempo(*second)) out.secondMethod = SecondMethodSection{.bpm = *second, .start = start, .end = end};
    return out;
}

QString sectionLabel(size_t index, size_t count) {
    return QStringLiteral("Abschnitt %1/%2 analysieren").arg(index + 1).arg(count);
}

double sectionProgress(size_t index, size_t count) {
    return 5.0 + 25.0 * static_cast<double>(index) / static_cast<double>(count);
}

// Mean power below -100 dB, the reference's own silence cutoff: nothing to track.
bool isSilent(std::span<const float> samples) {
    double energy = 0;
    for (float v : samples) energy += static_cast<double>(v) * v;
    return samples.empty() || energy / static_cast<double>(samples.size()) < 1e-10;
}

}  // namespace

TempoEstimators standardTempoEstimators() {
    TempoEstimators e;
    e.beatTracker = [](std::span<const float> section) -> Result<Rhythm> {
        // On silence the tracker decodes beats from its tie-breaking alone, some 700 BPM
        // apart; the stage must see no tempo there, not a nonsense one.
        if (isSilent(section)) return Rhythm{};
        return rhythmExtractor(section, {.minTempo = kMinTempo, .maxTempo = kMaxTempo});
    };
    e.secondMethod = [](std::span<const float> section) -> Result<double> {
        return static_cast<double>(percivalBpmEstimator(section, {.frameSize = 1024,
                                                                  .frameSizeOss = 2048,
                                                                  .hopSize = 128,
                                                                  .hopSizeOss = 128,
                                                                  .maxBpm = kMaxTempo,
                                                                  .minBpm = kMinTempo,
                                                                  .sampleRate = static_cast<int>(kRate)}));
    };
    return e;
}

Result<TempoStageOutcome> analyzeTempo(std::span<const float> signal, const TempoProgress& onProgress,
                                       const TempoStageOptions& options) {
    auto sections = tempoSections(static_cast<std::int64_t>(signal.size()), kRate);
    if (!sections) return sections.error();
    const size_t count = sections->size();
    std::vector<SectionOutcome> outcomes(count);

    const int threads = std::min<int>(std::max(1, options.threads), static_cast<int>(count));
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) {
            if (onProgress) onProgress(sectionProgress(i, count), sectionLabel(i, count));
            outcomes[i] = analyseSection(signal, (*sections)[i], options.estimators);
        }
    } else {
        // A section starts (and is reported) as soon as a worker is free, in section order;
        // each writes only its own outcome, so the result is the single-thread one.
        std::counting_semaphore<> free(threads);
        std::vector<std::jthread> workers;
        workers.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            free.acquire();
            if (onProgress) onProgress(sectionProgress(i, count), sectionLabel(i, count));
            auto work = [&, i] {
                outcomes[i] = analyseSection(signal, (*sections)[i], options.estimators);
                free.release();
            };
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                work();  // no thread to be had: this section runs here, the result is the same
            }
        }
    }

    TempoStageOutcome stage;
    stage.segments = static_cast<int>(count);
    for (SectionOutcome& o : outcomes) {
        if (o.beatTracker) stage.beatTracker.push_back(std::move(*o.beatTracker));
        if (o.secondMethod) stage.secondMethod.push_back(*o.secondMethod);
        stage.tempoErrors += o.errors;
    }
    return stage;
}

}  // namespace korvani::dsp
