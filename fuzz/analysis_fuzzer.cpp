// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

// The analysis job's two stages and the record they make, on short signals of any shape
// and level a decoder can deliver: the record is a result (a tempo of 0 or 20 to 400 BPM,
// and no figure that is not a number).
#include "fuzz_support.h"

#include "core/analysis/analysis_record.h"
#include "core/analysis/analysis_result_json.h"
#include "jobs/analysis/tempo_stage.h"
#include "jobs/analysis/tonality_stage.h"

#include <QJsonDocument>

using namespace korvani;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in({data, size});
    constexpr float kGains[] = {1.0f, 1e-3f, 1e6f, 1e19f, 3.4e38f, 0.5f, 1.0f, 1.0f};
    const std::uint8_t mode = in.byte();
    std::vector<float> signal = in.samples(kGains[mode & 7], 8192);
    // Short inputs repeated, so a few bytes can stand for a second of a pattern.
    const std::size_t repeats = (mode >> 3) & 31;
    const std::size_t period = signal.size();
    for (std::size_t r = 0; r < repeats && period > 0 && signal.size() < 44100 * 2; ++r)
        signal.insert(signal.end(), signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(period));

    const auto tempo = analyzeTempo(signal, {}, {.threads = 1});
    const auto tonal = analyzeTonality(signal, {}, {.threads = 1});
    fuzz::require(tempo.ok() && tonal.ok(), "both stages run");
    const AnalysisResult record = composeAnalysisResult(*tempo, *tonal);
    fuzz::require(record.bpm == 0 || (record.bpm >= 20 && record.bpm <= 400), "a tempo inside 20..400 BPM or none");
    const QByteArray json = QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact);
    fuzz::require(!json.contains("\"NaN\""), "no figure that is not a number");
    return 0;
}
