// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The whole analysis (fold-down, resampling, tempo and tonal stages, key cross-check) on
// signals that real music never makes. Each must end, and a track that ends ready carries
// a result: a tempo of 0 (none found) or inside 20..400 BPM, and no number that is not one.

#include "core/analysis/analysis_result_json.h"
#include "session/track_analysis_stage.h"
#include "session_harness.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvani {
namespace {

using testing::ensureApplication;
using testing::waitUntil;

// Every signal here is built at this rate and audioOf() stamps it on the audio, so n * kRate
// samples last n seconds.
constexpr int kRate = 44100;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The gate opens for the first quarter of each half second: at t = 0.6 the remainder is 0.1 and
// the sine sounds, at t = 0.3 it is silent.
std::vector<float> tone(double seconds, double level = 0.3) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double gate = std::fmod(t, 0.5) < 0.25 ? 1.0 : 0.0;  // 120 BPM pulses
        out[i] = static_cast<float>(level * gate * std::sin(2 * 3.141592653589793 * 220 * t));
    }
    return out;
}

// The fixed seed gives the same samples on every run, so a failure can be repeated. The factor
// never exceeds 1 in magnitude, so even the largest float as level stays finite.
std::vector<float> noise(double seconds, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (float& v : out) v = level * uniform(random);
    return out;
}

// Works on its own copy, so the caller's signal stays as it was. A range reaching past the end is
// cut off there, and one starting past it changes nothing.
std::vector<float> with(std::vector<float> signal, std::size_t at, float value, std::size_t count = 1) {
    for (std::size_t i = at; i < at + count && i < signal.size(); ++i) signal[i] = value;
    return signal;
}

// One inner vector per channel; the name labels a failure in the test's trace.
struct EdgeSignal {
    const char* name;
    std::vector<std::vector<float>> channels;
};

std::vector<EdgeSignal> edgeSignals() {
    const std::vector<float> silence(10 * kRate, 0.0f);
    const std::size_t mid = 3 * kRate;
    // The sizes matter: 1e18 squared is 1e36 and still fits a float, while 2e19 squared is 4e38,
    // above the float maximum of about 3.4e38. The opposite infinities sit at the same frame, so
    // adding the channels there gives NaN. The 44 samples are 44 / 44100 s, just under a
    // millisecond.
    return {
        {"one click in silence", {with(silence, 5 * kRate, 1.0f)}},
        {"one millisecond of sound after ten seconds of silence", {with(std::vector<float>(11 * kRate, 0.0f), 10 * kRate, 0.5f, 44)}},
        {"DC", {std::vector<float>(5 * kRate, 0.5f)}},
        {"full-scale noise", {noise(6, 1.0f, 1)}},
        {"a single sample", {{0.7f}}},
        {"one sample of 1e18", {with(tone(8), mid, 1e18f)}},
        {"a stereo pair of 2e19", {with(tone(8), mid, 2e19f), with(tone(8), mid, 2e19f)}},
        {"noise at the largest float", {noise(5, std::numeric_limits<float>::max(), 2)}},
        {"one NaN", {with(tone(8), mid, kNaN)}},
        {"one infinity", {with(tone(8), mid, kInf), with(tone(8), mid, -kInf)}},
        {"every sample NaN", {std::vector<float>(4 * kRate, kNaN)}},
    };
}

SharedAudio audioOf(std::vector<std::vector<float>> channels) {
    auto audio = std::make_shared<DecodedAudio>();
    audio->sampleRate = kRate;
    audio->channels = std::move(channels);
    return audio;
}

// Infinity is a value the record may hold where it means "no such measurement"; NaN never.
void expectOnlyNumbers(const QJsonValue& value, const QString& path) {
    // Walks the JSON depth first and extends the path on the way, as in "result.a[0]", so a
    // failure names the exact value. Only strings are examined at the leaves, since JSON has no
    // number literal for NaN or infinity.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) expectOnlyNumbers(it.value(), path + QLatin1Char('.') + it.key());
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) expectOnlyNumbers(array[i], path + QStringLiteral("[%1]").arg(i));
    } else if (value.isString()) {
        const QString text = value.toString();
        EXPECT_NE(text, QStringLiteral("NaN")) << qPrintable(path);
        // Matching the end of the text catches "-Infinity" as well.
        if (text.endsWith(QLatin1String("Infinity"))) {
            // An array element's path ends in "]", so an infinity directly inside an array is
            // always refused.
            const bool allowed = path.endsWith(QLatin1String(".tempoDifference")) || path.endsWith(QLatin1String("Error"));
            EXPECT_TRUE(allowed) << qPrintable(path) << " is " << qPrintable(text);
        }
    }
}

TEST(HostileAnalysis, EdgeSignalsEndAndAReadyTrackHoldsAValidResult) {
    ensureApplication();
    // The reference is not const because each signal's channels are moved out into its request.
    for (EdgeSignal& signal : edgeSignals()) {
        SCOPED_TRACE(signal.name);
        TrackAnalysisStage stage;
        std::optional<AnalysisOutcome> outcome;
        AnalysisStage::Callbacks callbacks;
        callbacks.progress = [](double, const QString&) {};
        callbacks.finished = [&](AnalysisOutcome o) { outcome = std::move(o); };
        stage.start(AnalysisRequest{QStringLiteral("t"), audioOf(std::move(signal.channels)), 0, false}, std::move(callbacks));
        // A timeout ends the whole test here, so the signals after it are not tried.
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 120000)) << "the analysis never ended";
        if (!std::holds_alternative<AnalysisSuccess>(*outcome)) continue;  // a failure text is an answer too
        const AnalysisSuccess& success = std::get<AnalysisSuccess>(*outcome);
        // NaN fails all three comparisons, so this refuses it too.
        EXPECT_TRUE(success.bpm == 0 || (success.bpm >= 20 && success.bpm <= 400)) << success.bpm;
        expectOnlyNumbers(toJson(success.result), QStringLiteral("result"));
    }
}

}  // namespace
}  // namespace korvani
