#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace korvani {

// One request from the interface thread to the key cross-check job.
struct KeyCheckRequest {
    QString funcName;             // "initialize", "feedAudioData" or "finalDetection"
    std::vector<double> numbers;  // "initialize": [sample rate, channel count]
    std::vector<float> samples;   // "feedAudioData": one chunk, interleaved by frame

    static KeyCheckRequest initialize(double sampleRate, int channelCount) {
        return {QStringLiteral("initialize"), {sampleRate, static_cast<double>(channelCount)}, {}};
    }
    // The chunk is moved in: the job owns it from here on.
    static KeyCheckRequest feedAudioData(std::vector<float>&& chunk) {
        return {QStringLiteral("feedAudioData"), {}, std::move(chunk)};
    }
    static KeyCheckRequest finalDetection() { return {QStringLiteral("finalDetection"), {}, {}}; }
};

// The job's answer to one request. Provisional answers (to "initialize" and to each chunk)
// have finalResponse false; the answer to "finalDetection" has it true and carries the key
// name, one byte per character.
struct KeyCheckAnswer {
    bool finalResponse = false;
    std::optional<QByteArray> data;
};

}  // namespace korvani
