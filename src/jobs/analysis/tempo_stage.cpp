// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "jobs/analysis/tempo_stage.h"

#include "jobs/analysis/analysis_texts.h"
#include "jobs/analysis/progress_ranges.h"
#include "jobs/runtime/ordered_sections.h"
#include "core/analysis/tempo_sections.h"
#include "dsp/rhythm/percival_bpm_estimator.h"
#include "dsp/spectral/stop_check.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace korvani {
namespace {

// Splits a mono signal into the ranges tempoSections yields and runs two independent tempo
// measurements on each, possibly on several threads. A section's results and failure texts land in
// its own SectionOutcome, so a failed measurement costs that value and not the stage. Once the
// sections are through, the outcomes are merged in section order, which keeps the result
// independent of which thread finished first. The estimators are passed in as callables;
// standardTempoEstimators supplies the real ones with the tempo limits below.
constexpr double kRate = 44100;
constexpr int kMinTempo = 40;
constexpr int kMaxTempo = 240;

struct SectionOutcome {
    std::optional<BeatTrackerSection> beatTracker;
    std::optional<SecondMethodSection> secondMethod;
    QStringList errors;  // in the order they occurred
};

// The two estimators run independently: a failure of the first is recorded and the second still
// gets its turn, so a section can add zero, one or two errors.
SectionOutcome analyseSection(std::span<const float> signal, const SampleRange& range, const TempoEstimators& estimators) {
    SectionOutcome out;
    const auto samples = signal.subspan(static_cast<size_t>(range.start), static_cast<size_t>(range.length()));
    const double start = static_cast<double>(range.start) / kRate;
    const double end = static_cast<double>(range.end) / kRate;

    // The dsp algorithms throw for what they cannot measure; here that becomes a recorded text.
    auto rhythm = catchingFailures<dsp::Rhythm>([&] { return estimators.beatTracker(samples); });
    if (rhythm) {
        BeatTrackerSection section{.bpm = rhythm->bpm, .confidence = rhythm->confidence, .start = start, .end = end, .ticks = {}};
        section.ticks.reserve(rhythm->ticks.size());
        // Ticks arrive relative to the section and are shifted to signal time: with range.start
        // 1323000 the section starts at 30 s, and a tick at 0.5 is stored as 30.5.
        for (float t : rhythm->ticks) section.ticks.push_back(start + static_cast<double>(t));
        out.beatTracker = std::move(section);
    } else {
        out.errors.push_back(rhythm.message());
    }

    auto second = catchingFailures<double>([&] { return estimators.secondMethod(samples); });
    // An estimate that isValidTempo rejects is dropped without an error text, so a missing
    // secondMethod does not imply an entry in errors.
    if (!second) out.errors.push_back(second.message());
    else if (isValidTempo(*second)) out.secondMethod = SecondMethodSection{.bpm = *second, .start = start, .end = end};
    return out;
}

// Mean power below -100 dB, the reference's own silence cutoff: nothing to track.
bool isSilent(std::span<const float> samples) {
    double energy = 0;
    for (float v : samples) energy += static_cast<double>(v) * v;
    // The empty test must come first: 0.0 / 0 is NaN, which compares false with the threshold and
    // would pass an empty section on as audible.
    return samples.empty() || energy / static_cast<double>(samples.size()) < 1e-10;
}

}  // namespace

TempoEstimators standardTempoEstimators() {
    TempoEstimators e;
    e.beatTracker = [](std::span<const float> section) {
        // On silence the tracker decodes beats from its tie-breaking alone, some 700 BPM
        // apart; the stage must see no tempo there, not a nonsense one.
        if (isSilent(section)) return dsp::Rhythm{};
        return dsp::rhythmExtractor(section, {.minTempo = kMinTempo, .maxTempo = kMaxTempo});
    };
    e.secondMethod = [](std::span<const float> section) {
        return static_cast<double>(dsp::percivalBpmEstimator(
            section, {.maxBpm = kMaxTempo, .minBpm = kMinTempo, .sampleRate = static_cast<int>(kRate)}));
    };
    return e;
}

Result<TempoStageOutcome> analyzeTempo(std::span<const float> signal, const TempoProgress& onProgress,
                                       const TempoStageOptions& options) {
    auto sections = tempoSections(static_cast<std::int64_t>(signal.size()), kRate);
    if (!sections) return sections.error();
    const size_t count = sections->size();
    // Sized up front so that concurrent sections write to separate, fixed elements and need no
    // lock.
    std::vector<SectionOutcome> outcomes(count);

    const bool complete = runOrderedSections(
        count, sectionThreads(count, options.threads),
        [&](size_t i) {
            if (onProgress) onProgress(kTempoStageProgress.at(i, count), texts::analyzingSection(i, count));
        },
        [&](size_t i) {
            // The estimators look at the stop request between frames, not only between sections.
            const dsp::StopScope scope([stop = options.stop] { return stop.stop_requested(); });
            outcomes[i] = analyseSection(signal, (*sections)[i], options.estimators);
        },
        options.stop);
    // A stop raised during the last sections can leave complete true although estimators were cut
    // short, so the token is checked again before the outcomes are used.
    if (!complete || options.stop.stop_requested()) return Error{texts::analysisStopped()};

    TempoStageOutcome stage;
    stage.segments = static_cast<int>(count);
    // The two lists can differ in length, since either value may be missing; entries are matched
    // by their start and end, not by index.
    for (SectionOutcome& o : outcomes) {
        if (o.beatTracker) stage.beatTracker.push_back(std::move(*o.beatTracker));
        if (o.secondMethod) stage.secondMethod.push_back(*o.secondMethod);
        stage.tempoErrors += o.errors;
    }
    return stage;
}

}  // namespace korvani
