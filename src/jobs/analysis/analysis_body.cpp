// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/analysis_record.h"
#include "jobs/analysis/analysis_job.h"
#include "jobs/analysis/analysis_texts.h"
#include "jobs/analysis/tempo_stage.h"
#include "jobs/analysis/tonality_stage.h"

#include <exception>
#include <new>

namespace korvani {

// Builds the job that runs the tempo stage and then the tonality stage on the same audio, and
// reports through `send`. A run that is not stopped ends with either one result or one error; a
// stopped one returns without either. The thread count is captured by value because the returned
// callable outlives this call.
AnalysisJobBody standardAnalysisBody(int threads) {
    return [threads](std::vector<float> audio, std::stop_token stop, const std::function<void(AnalysisJobMessage)>& send) {
        auto progress = [&send](double value, const QString& label) {
            send(AnalysisJobMessage{AnalysisJobMessage::Type::Progress, value, label, nullptr, {}});
        };
        auto fail = [&send](const QString& message) {
            send(AnalysisJobMessage{AnalysisJobMessage::Type::Error, 0, {}, nullptr, message});
        };
        try {
            // The tonal stage runs after the tempo stage, so progress rises through the tempo
            // range, then the tonality range.
            const Result<TempoStageOutcome> tempo = analyzeTempo(audio, progress, {.threads = threads, .stop = stop});
            // Checked before the outcome, so a stage cut short by a stop request is not reported
            // as a failure.
            if (stop.stop_requested()) return;
            if (!tempo) return fail(tempo.message());
            const Result<TonalStageFields> tonal = analyzeTonality(audio, progress, {.threads = threads, .stop = stop});
            if (stop.stop_requested()) return;
            if (!tonal) return fail(tonal.message());
            // Both outcomes have been checked by now, so dereferencing them is valid.
            auto record = std::make_shared<AnalysisResult>(composeAnalysisResult(*tempo, *tonal));
            send(AnalysisJobMessage{AnalysisJobMessage::Type::Result, 100, {}, std::move(record), {}});
        } catch (const std::bad_alloc&) {
            // This handler has to stay first: bad_alloc derives from std::exception, and handlers
            // are tried in order.
            fail(texts::outOfMemory());
        } catch (const std::exception& error) {
            fail(QString::fromLocal8Bit(error.what()));
        }
    };
}

}  // namespace korvani
