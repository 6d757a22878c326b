// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace korvani {

// One request from the interface thread to the key cross-check job: initialize the detector
// for a stream, feed it one chunk, or ask for the final key.
struct KeyCheckRequest {
    enum class Kind { Initialize, FeedAudioData, FinalDetection };

    Kind kind = Kind::FinalDetection;
    double sampleRate = 0;        // Initialize
    int channelCount = 0;         // Initialize
    std::vector<float> samples;   // FeedAudioData: one chunk, interleaved by frame

    static KeyCheckRequest initialize(double sampleRate, int channelCount) {
        return {Kind::Initialize, sampleRate, channelCount, {}};
    }
    // The chunk is moved in: the job owns it from here on.
    static KeyCheckRequest feedAudioData(std::vector<float>&& chunk) { return {Kind::FeedAudioData, 0, 0, std::move(chunk)}; }
    static KeyCheckRequest finalDetection() { return {Kind::FinalDetection, 0, 0, {}}; }
};

// The job's answer to one request. Provisional answers (to Initialize and to each chunk)
// have finalResponse false; the answer to FinalDetection has it true and carries the key
// name, one byte per character.
struct KeyCheckAnswer {
    bool finalResponse = false;
    std::optional<QByteArray> data;
};

}  // namespace korvani
