// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "jobs/analysis/tonality_stage.h"

#include "jobs/analysis/analysis_texts.h"
#include "jobs/analysis/progress_ranges.h"
#include "jobs/runtime/ordered_sections.h"
#include "core/analysis/tonal_sections.h"
#include "core/analysis/tuning.h"
#include "dsp/tonal/key_extractor.h"
#include "dsp/tonal/section_chroma.h"
#include "dsp/tonal/tuning_frequency_extractor.h"
#include "dsp/spectral/stop_check.h"

#include <algorithm>
#include <string_view>

namespace korvani {
namespace {

// Measures tuning, chroma and key of a mono signal in 15-second sections, which may run side by
// side. Within a section the steps depend on each other: tuning measured on 5-second windows sets
// the reference pitch, the chroma is taken at that pitch, and the chroma decides whether key
// detection is worth running. What fails along the way is stored in the section's outcome instead
// of ending the stage. composeTonalStage then turns the outcomes, in section order, into the final
// fields.
constexpr double kRate = 44100;
constexpr double kSectionSeconds = 15;
constexpr double kTuningWindowSeconds = 5;
constexpr int kNarrowTuningFrame = 16384;
constexpr int kWideTuningFrame = 32768;
constexpr int kTuningHop = 2048;

double seconds(std::int64_t sample) {
    return static_cast<double>(sample) / kRate;
}

// The braces pick the iterator-range constructor, because iterators cannot become double elements;
// the floats are converted one by one.
std::vector<double> widened(const std::vector<float>& values) {
    return {values.begin(), values.end()};
}

// Holds no results of its own: run() is const and writes to a local outcome, so one instance
// serves all section threads. The detectors are shared too and must tolerate concurrent calls.
class SectionAnalysis {
public:
    SectionAnalysis(std::span<const float> signal, const TonalDetectors& detectors)
        : signal_(signal), detectors_(detectors) {}

    // The kind is set just on the two early exits, silent and failed chroma; otherwise it keeps
    // its default. Tuning measurements and issues gathered before a chroma failure stay in the
    // outcome.
    TonalSectionOutcome run(const SampleRange& range) const {
        TonalSectionOutcome out;
        out.start = seconds(range.start);
        out.end = seconds(range.end);
        const auto samples = signal_.subspan(static_cast<std::size_t>(range.start), static_cast<std::size_t>(range.length()));
        // Filled in before the audibility test, so silent sections report their active duration as
        // well.
        out.activeSeconds = activeDuration(samples);
        if (!isAudible(samples)) {
            out.kind = TonalSectionOutcome::Kind::Silent;
            return out;
        }

        measureTuning(range, samples, out);
        // The measurement list can be empty here, when windows were inaudible, failed or gave 0,
        // so the summary and the reference pitch have to cope with no data.
        const double reference = referencePitch(summarizeTuning(out.tuningMeasurements));

        // The dsp algorithms throw for what they cannot measure; here that becomes a recorded text.
        auto chroma = catchingFailures<std::optional<Chroma>>([&] { return detectors_.chroma(samples, reference); });
        if (!chroma) {
            out.kind = TonalSectionOutcome::Kind::ChromaFailed;
            out.chromaError = chroma.message();
            return out;
        }
        // Two layers of optional: the outer one, tested above, means the detector failed, while an
        // empty inner one is a successful run without a chroma and goes on to the tonal content
        // test.
        out.chroma = *chroma;
        if (warrantsKeyDetection(tonalContent(out.chroma))) detectKeys(samples, reference, out);
        return out;
    }

private:
    // A window ends in one measurement, one issue or nothing at all; a failing window is skipped
    // and the following ones still run.
    void measureTuning(const SampleRange& range, std::span<const float> samples, TonalSectionOutcome& out) const {
        auto windows = tonalSections(range.length(), kRate, kTuningWindowSeconds);
        if (!windows) return;  // cannot happen for a non-empty section
        for (const SampleRange& w : *windows) {
            const auto window = samples.subspan(static_cast<std::size_t>(w.start), static_cast<std::size_t>(w.length()));
            if (!isAudible(window)) continue;
            // w.start counts from the section's start, so both offsets are added: section start
            // 661500 plus window start 220500 is sample 882000, reported as 20 s.
            const double windowStart = seconds(range.start + w.start);
            auto narrow = catchingFailures<std::vector<float>>([&] { return detectors_.tuning(window, kNarrowTuningFrame); });
            // The wide run is skipped once the narrow one has failed, since a measurement needs
            // both; this also limits a window to one issue.
            if (!narrow) {
                out.tuningIssues.push_back({windowStart, narrow.message(), std::nullopt});
                continue;
            }
            auto wide = catchingFailures<std::vector<float>>([&] { return detectors_.tuning(window, kWideTuningFrame); });
            if (!wide) {
                out.tuningIssues.push_back({windowStart, wide.message(), std::nullopt});
                continue;
            }
            const double measured = consistentTuning(finalTuning(widened(*narrow)), finalTuning(widened(*wide)));
            // 0 means the two resolutions gave no usable common value; it is left out so it cannot
            // distort the summary. The window's active duration travels with the measurement.
            if (measured != 0) out.tuningMeasurements.push_back({measured, activeDuration(window)});
        }
    }

    void detectKeys(std::span<const float> samples, double reference, TonalSectionOutcome& out) const {
        // One PCP serves all profiles; if it fails, every profile's run fails with it.
        auto pcp = catchingFailures<std::vector<float>>([&] { return detectors_.keyPcp(samples, reference); });
        for (const dsp::KeyProfile keyProfile : dsp::kKeyProfiles) {
            const std::string_view name = dsp::keyProfileName(keyProfile);
            // The length is passed explicitly because a string_view need not end in a null
            // character.
            const QString profile = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            // Checked inside the loop so that a failed PCP yields one issue per profile, the same
            // shape as separate failures of the key step.
            if (!pcp) {
                out.keyIssues.push_back({out.start, pcp.message(), profile});
                continue;
            }
            auto key = catchingFailures<dsp::KeyResult>([&] { return detectors_.key(*pcp, keyProfile); });
            if (!key) {
                out.keyIssues.push_back({out.start, key.message(), profile});
                continue;
            }
            out.estimates.push_back({QString::fromStdString(key->key), QString::fromStdString(key->scale), key->strength,
                                     out.activeSeconds, QString()});
        }
    }

    std::span<const float> signal_;
    // Neither the samples nor the detectors are owned: both must outlive this object, as the
    // caller's arguments do in analyzeTonality.
    const TonalDetectors& detectors_;
};

}  // namespace

TonalDetectors standardTonalDetectors() {
    TonalDetectors d;
    d.tuning = [](std::span<const float> window, int frameSize) {
        return dsp::tuningFrequencyExtractor(window, {.frameSize = frameSize, .hopSize = kTuningHop, .sampleRate = kRate});
    };
    d.chroma = [](std::span<const float> section, double reference) { return dsp::sectionChroma(section, reference); };
    // The key extractor's defaults are the stage's; only the tuning varies.
    d.keyPcp = [](std::span<const float> section, double reference) {
        // The extractor is built anew per call because the reference pitch differs between
        // sections; concurrent calls therefore share no extractor.
        return dsp::KeyExtractor({.tuningFrequency = reference}).pcp(section);
    };
    d.key = [](std::span<const float> pcp, dsp::KeyProfile profile) { return dsp::KeyExtractor::key(pcp, profile); };
    return d;
}

Result<TonalStageFields> analyzeTonality(std::span<const float> signal, const TonalProgress& onProgress,
                                         const TonalStageOptions& options) {
    auto sections = tonalSections(static_cast<std::int64_t>(signal.size()), kRate, kSectionSeconds);
    if (!sections) return sections.error();
    const SectionAnalysis analysis(signal, options.detectors);
    std::vector<TonalSectionOutcome> outcomes(sections->size());
    const std::size_t count = sections->size();
    const bool complete = runOrderedSections(
        count, sectionThreads(count, options.threads),
        [&](std::size_t i) {
            if (onProgress) onProgress(kTonalityStageProgress.at(i, count), texts::analyzingSection(i, count));
        },
        [&](std::size_t i) {
            // The detectors look at the stop request between frames, not only between sections.
            const dsp::StopScope scope([stop = options.stop] { return stop.stop_requested(); });
            outcomes[i] = analysis.run((*sections)[i]);
        },
        options.stop);
    // Outcomes are discarded on a stop even if the sections ran through, because detectors
    // interrupted mid-section may have left incomplete results.
    if (!complete || options.stop.stop_requested()) return Error{texts::analysisStopped()};
    return composeTonalStage(outcomes, static_cast<double>(signal.size()) / kRate);
}

}  // namespace korvani
