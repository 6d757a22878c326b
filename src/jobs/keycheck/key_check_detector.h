// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <span>

namespace korvani {

// What the cross-check job drives: a progressive key detector. Key names have flats for
// the black keys ("Bb Minor"), or are "Silence".
class KeyCheckDetector {
public:
    virtual ~KeyCheckDetector() = default;
    virtual void feed(std::span<const float> interleaved) = 0;
    virtual QByteArray currentKey() const = 0;
    virtual QByteArray finalKey() = 0;
};

// Creates the detector for a stream; null when it cannot analyse that format. Called on the
// job's thread.
using KeyCheckDetectorFactory = std::function<std::unique_ptr<KeyCheckDetector>(double sampleRate, int channelCount)>;

// The progressive detector of dsp/keycheck.
std::unique_ptr<KeyCheckDetector> makeProgressiveKeyDetector(double sampleRate, int channelCount);

}  // namespace korvani
